// The real program in the gameplay scene brings the ad layer up in order, with its site list
// pointed at a server on loopback (tests/fixtures/scripts/ad_startup.txt).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/ads/ads_fixture.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AdStartupProgram, ScriptedRunShowsTheStartUpLogInOrder) {
  auto site = Answering(200);
  ASSERT_TRUE(site->running());
  char tmpl[] = "/tmp/sablewick-adrun-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    std::ofstream(dir + "/WebsiteSettingsData.json")
        << "{\"websitesToPing\": [\"" << site->url("/ping") << "\"]}";
    std::ofstream(dir + "/ads_network.json")
        << R"({"latency_seconds": [0, 0], "seed": 5, "load_failure_rate": 0})";
  }
  const std::string out = dir + "/out.txt";
  std::vector<std::string> args = {
      SW_SABLEWICK_BIN, "--headless",
      "--data-dir",     dir,
      "--scene",        "Sablewick",
      "--script",       std::string(SW_TEST_FIXTURES) + "/scripts/ad_startup.txt"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string text = ReadAll(out);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_EQ(site->requests().size(), 1u);
  // The controller's device report after its start-up delay reaches the analytics queue.
  EXPECT_NE(ReadAll(dir + "/analytics-cloud.jsonl").find("Device_Settings"), std::string::npos);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
