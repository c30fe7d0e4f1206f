// The real program on a fresh data folder chooses a level with residents, walks into a
// resident's catch zone and finds the failure panel naming what caught the player
// (tests/fixtures/scripts/caught_explained.txt; the script's expectations fail the run).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the program with `args`; its output goes to `log_path`. Returns the exit code, or -1
// when it did not exit normally.
int RunProgram(std::vector<std::string> args, const std::string& log_path) {
  args.insert(args.begin(), SW_SABLEWICK_BIN);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    FILE* out = freopen(log_path.c_str(), "w", stdout);
    if (!out || dup2(fileno(stdout), 2) < 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CaughtScript, TheFailurePanelNamesTheResident) {
  char tmpl[] = "/tmp/sablewick-caught-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const int code = RunProgram({"--headless", "--scene", "Sablewick", "--data-dir", dir + "/data", "--script",
                               SW_TEST_FIXTURES "/scripts/caught_explained.txt"},
                              dir + "/out.txt");
  const std::string out = ReadAll(dir + "/out.txt");
  EXPECT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  EXPECT_NE(out.find("Caught: Seen by a resident"), std::string::npos);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
