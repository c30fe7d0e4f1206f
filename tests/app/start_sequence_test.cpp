// The program started as a player starts it, without --scene, from a fresh data folder: the
// privacy dialog, the consent form over the splash, the ads-initialising panel, the loading
// splash and the menu come in that order (start_sequence.txt); the answers are kept, so the
// next start goes straight to the splash.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int RunScript(const std::string& data, const std::string& script, const std::string& err,
              const std::string& log = "/dev/null") {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    execl(SW_SABLEWICK_BIN, SW_SABLEWICK_BIN, "--headless", "--data-dir", data.c_str(), "--script",
          script.c_str(), "--log", log.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StartSequence, AFirstStartShowsThePrivacyDialogTheConsentFormAndTheSplashBeforeTheMenu) {
  char tmpl[] = "/tmp/sablewick-start-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string data = dir + "/data";
  const std::string err = dir + "/stderr.txt";
  EXPECT_EQ(RunScript(data, SW_TEST_FIXTURES "/scripts/start_sequence.txt", err), 0) << ReadAll(err);
  EXPECT_NE(ReadAll(data + "/consent.json").find("true"), std::string::npos);

  // Both answers are kept: the second start shows neither the dialog nor the form.
  const std::string again = dir + "/again.txt";
  std::ofstream(again) << "frames 3\n"
                          "expect-active /UI/GDPR_Panel true\n"
                          "wait 12.2\n"
                          "expect-active /UI/Percent true\n"
                          "quit\n";
  const std::string log = dir + "/again.log";
  EXPECT_EQ(RunScript(data, again, err, log), 0) << ReadAll(err);
  const std::string lines = ReadAll(log);
  EXPECT_NE(lines.find("ccc"), std::string::npos) << lines;  // the consent request ran
  EXPECT_EQ(lines.find("Consent form answered"), std::string::npos) << lines;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
