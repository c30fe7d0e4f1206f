// The program started at its loading splash ("Splash", where the start sequence of
// start_sequence.txt ends) from a fresh data folder: the menu flow script walks splash, menu,
// settings, store and Play into the hideout, and the first-time coins are saved at the end.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/state/save_data.h"
#include "game/state/save_load.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(MenuFlow, AFirstStartGoesFromTheSplashThroughTheMenuIntoTheHideout) {
  char tmpl[] = "/tmp/sablewick-menu-flow-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string data = dir + "/data";
  const std::string err = dir + "/stderr.txt";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    execl(SW_SABLEWICK_BIN, SW_SABLEWICK_BIN, "--headless", "--scene", "Splash", "--data-dir", data.c_str(),
          "--script", SW_TEST_FIXTURES "/scripts/menu_flow.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string errors = ReadAll(err);
  ASSERT_TRUE(WIFEXITED(status)) << errors;
  EXPECT_EQ(WEXITSTATUS(status), 0) << errors;

  SaveData saved;
  std::string problem;
  ASSERT_TRUE(saved.OverwriteFromJson(ReadAll(data + "/SavedGame.json"), &problem)) << problem;
  EXPECT_EQ(saved.Coins, 5000);
  EXPECT_FALSE(saved.IsFirstTime);
  EXPECT_EQ(saved.hashOfSaveData, SaveLoad::HashGenerator(saved.HashCopy().ToJson()));
  ASSERT_TRUE(saved.dailyRewardsData);
  EXPECT_EQ(saved.dailyRewardsData->rewards.size(), 7u);  // the calendar was seen, nothing claimed
  EXPECT_EQ(saved.dailyRewardsData->lastRewardClaimTime, "1/1/0001 12:00:00 AM");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
