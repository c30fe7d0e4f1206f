// The real program in a window: a click on a drawn banner raises its click and opened events
// (tests/fixtures/scripts/banner_click.txt).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/ads/ads_fixture.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BannerClickProgram, AClickOnTheDrawnBannerIsATapOnTheBanner) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
  auto site = Answering(200);
  ASSERT_TRUE(site->running());
  char tmpl[] = "/tmp/sablewick-bannerclick-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    std::ofstream(dir + "/WebsiteSettingsData.json")
        << "{\"websitesToPing\": [\"" << site->url("/ping") << "\"]}";
    std::ofstream(dir + "/ads_network.json")
        << R"({"latency_seconds": [0, 0], "seed": 5, "load_failure_rate": 0, "fill_rate": 1,)"
        << R"( "show_failure_rate": 0})";
  }
  const std::string out = dir + "/out.txt";
  std::vector<std::string> args = {
      SW_SABLEWICK_BIN, "--data-dir", dir,
      "--scene",        "Sablewick",  "--size",
      "1280x720",       "--script",   std::string(SW_TEST_FIXTURES) + "/scripts/banner_click.txt"};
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
  ASSERT_EQ(WEXITSTATUS(status), 0) << text;
  // One click reached the banner: the one beside it did not.
  size_t clicks = 0;
  for (size_t at = text.find("Banner view was clicked."); at != std::string::npos;
       at = text.find("Banner view was clicked.", at + 1))
    ++clicks;
  EXPECT_EQ(clicks, 1u) << text;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
