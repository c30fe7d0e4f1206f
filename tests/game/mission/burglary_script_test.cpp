// The real program plays level 1 from a fresh data folder: chooses it, walks to the car,
// drives to the house, opens the gate and the door by aiming at them, takes both items
// with the buttons' keys, and leaves the newest level at 2 in the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/save_data.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

int RunProgram(std::vector<std::string> args, const std::string& log_path) {
  return test_support::RunProgram(SW_SABLEWICK_BIN, std::move(args), log_path);
}

TEST(BurglaryScript, LevelOneIsPlayedFromTheCarToTheWinAndSaved) {
  const test_support::TempDir temp("burglary");
  const std::string& dir = temp.path();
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
}

}  // namespace
