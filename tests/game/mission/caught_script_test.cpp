// The real program on a fresh data folder chooses a level with residents, walks into a
// resident's catch zone and finds the failure panel naming what caught the player
// (tests/fixtures/scripts/caught_explained.txt; the script's expectations fail the run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

int RunProgram(std::vector<std::string> args, const std::string& log_path) {
  return test_support::RunProgram(SW_SABLEWICK_BIN, std::move(args), log_path);
}

TEST(CaughtScript, TheFailurePanelNamesTheResident) {
  const test_support::TempDir temp("caught");
  const std::string& dir = temp.path();
  const int code = RunProgram({"--headless", "--scene", "Sablewick", "--data-dir", dir + "/data", "--script",
                               SW_TEST_FIXTURES "/scripts/caught_explained.txt"},
                              dir + "/out.txt");
  const std::string out = ReadAll(dir + "/out.txt");
  EXPECT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  EXPECT_NE(out.find("Caught: Seen by a resident"), std::string::npos);
}

}  // namespace
