// The real program in a window plays tests/fixtures/scripts/computer_close.txt: clicks on the
// hideout computer's Close button close it for good (the click never reaches the world behind it)
// and Escape closes the computer rather than pausing the game underneath it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ComputerCloseScript, InputGoesToTheComputerOnTop) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the clicks need a window (xvfb-run)";
  const test_support::TempDir temp("computer-close");
  const std::string& dir = temp.path();
  const int code = test_support::RunProgram(SW_SABLEWICK_BIN,
                                            {"--scene", "Sablewick", "--data-dir", dir + "/data", "--script",
                                             SW_TEST_FIXTURES "/scripts/computer_close.txt"},
                                            dir + "/out.txt");
  const std::string out = test_support::ReadAll(dir + "/out.txt");
  EXPECT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
}

}  // namespace
