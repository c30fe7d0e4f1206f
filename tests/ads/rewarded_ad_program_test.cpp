// The real program, headless in the gameplay scene on a fresh data folder: a mission lost, a
// rewarded ad watched from the failure panel, and 500 more coins in the save file than the
// first start put there (tests/fixtures/scripts/rewarded_ad.txt).
#include <nlohmann/json.hpp>

#include "tests/ads/ads_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

TEST(RewardedAdProgram, ALostMissionsRewardedAdPaysFiveHundredCoinsIntoTheSave) {
  auto site = Answering(200);
  ASSERT_TRUE(site->running());
  const test_support::TempDir temp("rewarded");
  const std::string& dir = temp.path();
  {
    std::ofstream(dir + "/WebsiteSettingsData.json")
        << "{\"websitesToPing\": [\"" << site->url("/ping") << "\"]}";
    // Every load filled at once and every ad shown, so the run is the same every time.
    std::ofstream(dir + "/ads_network.json")
        << R"({"latency_seconds": [0, 0], "seed": 5, "load_failure_rate": 0, "fill_rate": 1,)"
        << R"( "show_failure_rate": 0})";
  }
  const std::string out = dir + "/out.txt";
  const int code =
      test_support::RunProgram(SW_SABLEWICK_BIN,
                               {"--headless", "--data-dir", dir, "--scene", "Sablewick", "--script",
                                std::string(SW_TEST_FIXTURES) + "/scripts/rewarded_ad.txt"},
                               out);
  const std::string text = ReadAll(out);
  ASSERT_NE(code, -1) << text;
  ASSERT_EQ(code, 0) << text;
  // The script saw 5000 on the HUD before the ad (the first start's coins); the file now holds
  // those and the reward, granted once.
  const nlohmann::json save = nlohmann::json::parse(ReadAll(dir + "/SavedGame.json"), nullptr, false);
  ASSERT_TRUE(save.is_object()) << text;
  EXPECT_EQ(save.value("Coins", -1), 5500) << text;
  size_t grants = 0;
  for (size_t at = text.find("------ REWARD GRANTED"); at != std::string::npos;
       at = text.find("------ REWARD GRANTED", at + 1))
    ++grants;
  EXPECT_EQ(grants, 1u) << text;
}

}  // namespace
