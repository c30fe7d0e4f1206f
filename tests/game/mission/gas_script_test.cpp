// The real program on a fresh data folder buys a can of sleeping gas, gasses mission 4's
// residents from inside the front door, walks past them to the loot and wins: never caught
// (tests/fixtures/scripts/gas_and_steal.txt; the script's expectations fail the run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

TEST(GasScript, GassedFromTheDoorTheResidentsSleepAndTheLootIsTaken) {
  const test_support::TempDir temp("gas");
  const std::string& dir = temp.path();
  const int code =
      test_support::RunProgram(SW_SABLEWICK_BIN,
                               {"--headless", "--scene", "Sablewick", "--data-dir", dir + "/data", "--script",
                                SW_TEST_FIXTURES "/scripts/gas_and_steal.txt"},
                               dir + "/out.txt");
  const std::string out = ReadAll(dir + "/out.txt");
  EXPECT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  EXPECT_EQ(out.find("Caught:"), std::string::npos);
}

}  // namespace
