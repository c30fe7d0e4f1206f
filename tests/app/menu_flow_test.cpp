// The program started at its loading splash ("Splash", where the start sequence of
// start_sequence.txt ends) from a fresh data folder: the menu flow script walks splash, menu,
// settings, store and Play into the hideout, and the first-time coins are saved at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

TEST(MenuFlow, AFirstStartGoesFromTheSplashThroughTheMenuIntoTheHideout) {
  const test_support::TempDir temp("menu-flow");
  const std::string& dir = temp.path();
  const std::string data = dir + "/data";
  const std::string err = dir + "/stderr.txt";
  const int code = test_support::RunProgram(SW_SABLEWICK_BIN,
                                            {"--headless", "--scene", "Splash", "--data-dir", data,
                                             "--script", SW_TEST_FIXTURES "/scripts/menu_flow.txt"},
                                            err);
  const std::string errors = ReadAll(err);
  ASSERT_NE(code, -1) << errors;
  EXPECT_EQ(code, 0) << errors;

  SaveData saved;
  std::string problem;
  ASSERT_TRUE(saved.OverwriteFromJson(ReadAll(data + "/SavedGame.json"), &problem)) << problem;
  EXPECT_EQ(saved.Coins, 5000);
  EXPECT_FALSE(saved.IsFirstTime);
  EXPECT_EQ(saved.hashOfSaveData, SaveLoad::HashGenerator(saved.HashCopy().ToJson()));
  ASSERT_TRUE(saved.dailyRewardsData);
  EXPECT_EQ(saved.dailyRewardsData->rewards.size(), 7u);  // the calendar was seen, nothing claimed
  EXPECT_EQ(saved.dailyRewardsData->lastRewardClaimTime, "1/1/0001 12:00:00 AM");
}

}  // namespace
