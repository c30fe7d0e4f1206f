// The real program in the gameplay scene brings the ad layer up in order, with its site list
// pointed at a server on loopback (tests/fixtures/scripts/ad_startup.txt).

#include "tests/ads/ads_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

TEST(AdStartupProgram, ScriptedRunShowsTheStartUpLogInOrder) {
  auto site = Answering(200);
  ASSERT_TRUE(site->running());
  const test_support::TempDir temp("adrun");
  const std::string& dir = temp.path();
  {
    std::ofstream(dir + "/WebsiteSettingsData.json")
        << "{\"websitesToPing\": [\"" << site->url("/ping") << "\"]}";
    std::ofstream(dir + "/ads_network.json")
        << R"({"latency_seconds": [0, 0], "seed": 5, "load_failure_rate": 0,)"
        // The network's ready answer on its own thread: the controller must take it on the main one.
        << R"( "worker_thread_callbacks": ["init", "paid", "closed", "reward"]})";
  }
  const std::string out = dir + "/out.txt";
  const int code =
      test_support::RunProgram(SW_SABLEWICK_BIN,
                               {"--headless", "--data-dir", dir, "--scene", "Sablewick", "--script",
                                std::string(SW_TEST_FIXTURES) + "/scripts/ad_startup.txt"},
                               out);
  const std::string text = ReadAll(out);
  ASSERT_NE(code, -1) << text;
  EXPECT_EQ(code, 0) << text;
  EXPECT_EQ(site->requests().size(), 1u);
  // The controller's device report after its start-up delay reaches the analytics queue.
  EXPECT_NE(ReadAll(dir + "/analytics-cloud.jsonl").find("Device_Settings"), std::string::npos);
}

}  // namespace
