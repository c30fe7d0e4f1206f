// The program started as a player starts it, without --scene, from a fresh data folder: the
// privacy dialog, the consent form over the splash, the ads-initialising panel, the loading
// splash and the menu come in that order (start_sequence.txt); the answers are kept, so the
// next start goes straight to the splash.
#include <gtest/gtest.h>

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

TEST(StartSequence, AFirstStartShowsThePrivacyDialogTheConsentFormAndTheSplashBeforeTheMenu) {
  const test_support::TempDir temp("start");
  const std::string& dir = temp.path();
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
}

}  // namespace
