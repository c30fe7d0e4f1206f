// The real program plays level 1 from a fresh data folder: chooses it, walks to the car,
// drives to the house, opens the gate and the door by aiming at them, takes both items
// with the buttons' keys, and leaves the newest level at 2 in the save.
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

#include "game/state/save_data.h"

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

TEST(BurglaryScript, LevelOneIsPlayedFromTheCarToTheWinAndSaved) {
  char tmpl[] = "/tmp/sablewick-burglary-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string data = dir + "/data";
  const int code = RunProgram({"--headless", "--scene", "Sablewick", "--data-dir", data, "--script",
                               SW_TEST_FIXTURES "/scripts/burglary_level.txt"},
                              dir + "/out.txt");
  const std::string out = ReadAll(dir + "/out.txt");
  EXPECT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);

  SaveData save;
  std::string problem;
  ASSERT_TRUE(save.OverwriteFromJson(ReadAll(data + "/SavedGame.json"), &problem)) << problem;
  EXPECT_GE(save.Level, 2);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
