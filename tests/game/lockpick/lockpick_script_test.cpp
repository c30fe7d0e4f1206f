// The real program, headless on a fresh data folder, plays tests/fixtures/scripts/lockpick_win.txt:
// the minigame opened at the walking player is picked to a win with a fixed seed; and in a window,
// lockpick_click.txt: its buttons take clicks while the walking player is still in the world.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(LockpickScript, WinsTheLockGameInTheRealProgram) {
  const test_support::TempDir temp("lockpick");
  const std::string& dir = temp.path();
  const std::string err_path = dir + "/stderr.txt";
  std::vector<std::string> args = {
      SW_SABLEWICK_BIN, "--headless",  "--scene",  "Sablewick",
      "--data-dir",     dir + "/data", "--script", SW_TEST_FIXTURES "/scripts/lockpick_win.txt"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int out = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream f(err_path);
  std::stringstream output;
  output << f.rdbuf();

  ASSERT_TRUE(WIFEXITED(status)) << "the program crashed\n" << output.str();
  EXPECT_EQ(WEXITSTATUS(status), 0) << output.str();
  EXPECT_NE(output.str().find("LockManager: random seed 2026"), std::string::npos) << output.str();
}

TEST(LockpickScript, ItsButtonsTakeClicksInAWindowAtOnce) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the windowed run needs an X display (xvfb-run)";
  const test_support::TempDir temp("lockpick-click");
  const std::string log = temp.path() + "/log.txt";
  const int rc = test_support::RunProgram(
      SW_SABLEWICK_BIN,
      {"--scene", "Sablewick", "--size", "1280x720", "--data-dir", temp.path() + "/data", "--script",
       SW_TEST_FIXTURES "/scripts/lockpick_click.txt"},
      log);
  EXPECT_EQ(rc, 0) << test_support::ReadAll(log);
}

}  // namespace
