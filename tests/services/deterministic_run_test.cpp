// Headless runs on the program's own clock: the real program, run twice with the same script,
// content and seed, with the ads network's shipped latencies and a connectivity site on
// loopback, writes the same save and the same log lines (time stamps aside) both times, and its
// script sees every service answer within the program time it waits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/engine/platform/http_test_server.h"
#include "tests/support/program_run.h"

namespace {

using engine::platform::testing::HttpRequest;
using engine::platform::testing::HttpTestServer;

struct ProgramRun {
  int code = -1;
  std::string log;
  std::string save;
};

ProgramRun RunOnce(const std::string& site) {
  char tmpl[] = "/tmp/sablewick-same-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  std::ofstream(dir + "/WebsiteSettingsData.json") << "{\"websitesToPing\": [\"" << site << "\"]}";
  std::ofstream(dir + "/ads_network.json") << R"({"seed": 5})";
  ProgramRun run;
  run.code = test_support::RunProgram(SW_SABLEWICK_BIN,
                                      {"--headless", "--data-dir", dir, "--scene", "Sablewick", "--script",
                                       std::string(SW_TEST_FIXTURES) + "/scripts/ad_startup.txt"},
                                      dir + "/out.txt");
  // Time stamps and the data folder differ from run to run; nothing else may.
  static const std::regex stamp(R"(\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d( UTC|Z)?)");
  run.log = std::regex_replace(test_support::ReadAll(dir + "/out.txt"), stamp, "<time>");
  for (size_t at; (at = run.log.find(dir)) != std::string::npos;) run.log.replace(at, dir.size(), "<data>");
  run.save = test_support::ReadAll(dir + "/SavedGame.json");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return run;
}

TEST(DeterministicRun, TheSameScriptTwiceGivesTheSameSaveAndTheSameLog) {
  HttpTestServer site([](const HttpRequest&) { return HttpTestServer::Answer(204, "No Content", ""); });
  ASSERT_TRUE(site.running());
  const ProgramRun first = RunOnce(site.url("/ping"));
  const ProgramRun second = RunOnce(site.url("/ping"));
  EXPECT_EQ(first.code, 0) << first.log;
  EXPECT_EQ(second.code, 0) << second.log;
  EXPECT_FALSE(first.save.empty());
  EXPECT_EQ(first.save, second.save);
  EXPECT_EQ(first.log, second.log);
  // The shipped latencies (0.3 to 1.2 s) all passed within the script's 30 s of program time.
  EXPECT_NE(first.log.find("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"), std::string::npos);
}

}  // namespace
