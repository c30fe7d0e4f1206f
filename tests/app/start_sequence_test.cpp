// The program started as a player starts it, without --scene, from a fresh data folder: the
// privacy dialog, the loading splash with the consent form and the menu come in that order
// (start_sequence.txt); the answers are kept, so the next start goes straight to the splash
// and the menu. A consent service slower than the splash puts its form over the menu, and the
// answer still counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

// The program headless on `script` with data folder `data`; its output goes to `out`, its log
// also to `log`.
int RunScript(const std::string& data, const std::string& script, const std::string& out,
              const std::string& log = "/dev/null") {
  return test_support::RunProgram(SW_SABLEWICK_BIN,
                                  {"--headless", "--data-dir", data, "--script", script, "--log", log}, out);
}

TEST(StartSequence, AFirstStartShowsThePrivacyDialogTheSplashAndTheConsentFormBeforeTheMenu) {
  // The consent service answers before the half-second splash is over, then only after it.
  for (const double consent_latency : {0.05, 1.5}) {
    SCOPED_TRACE(consent_latency);
    const test_support::TempDir temp("start");
    const std::string data = temp.path() + "/data";
    const std::string err = temp.path() + "/stderr.txt";
    std::filesystem::create_directories(data);
    std::ofstream(data + "/consent_settings.json")
        << R"({"region": "other", "update_latency_seconds": )" << consent_latency << "}";
    const std::string log = temp.path() + "/log.txt";
    EXPECT_EQ(RunScript(data, SW_TEST_FIXTURES "/scripts/start_sequence.txt", err, log), 0) << ReadAll(err);
    EXPECT_NE(ReadAll(data + "/consent.json").find("true"), std::string::npos);
    const std::string lines = ReadAll(log);
    const size_t menu = lines.find("main_menu_started"), answered = lines.find("Consent form answered");
    ASSERT_NE(menu, std::string::npos) << lines;
    ASSERT_NE(answered, std::string::npos) << lines;
    EXPECT_EQ(answered > menu, consent_latency > 1) << lines;
  }
}

TEST(StartSequence, TheAnswersAreKeptSoTheSecondStartGoesStraightToTheSplashAndTheMenu) {
  const test_support::TempDir temp("start");
  const std::string& dir = temp.path();
  const std::string data = dir + "/data";
  const std::string err = dir + "/stderr.txt";
  ASSERT_EQ(RunScript(data, SW_TEST_FIXTURES "/scripts/start_sequence.txt", err), 0) << ReadAll(err);

  // Both answers are kept: the second start shows neither the dialog nor the form.
  const std::string again = dir + "/again.txt";
  std::ofstream(again) << "frames 3\n"
                          "expect-active /UI/Percent true\n"
                          "wait 0.6\n"
                          "expect-active /UI/Main true\n"
                          "wait 2\n"
                          "quit\n";
  const std::string log = dir + "/again.log";
  EXPECT_EQ(RunScript(data, again, err, log), 0) << ReadAll(err);
  const std::string lines = ReadAll(log);
  EXPECT_NE(lines.find("ccc"), std::string::npos) << lines;  // the consent request ran
  EXPECT_EQ(lines.find("Consent form answered"), std::string::npos) << lines;
}

}  // namespace
