// The soak player's short run: the real program played through its screens for 20 missions
// from a fresh data folder (menus, the hideout computer, missions won and lost in each way,
// retries, bail, the black market, the store, the settings), a few SIGKILLs among them, and
// after every session the save checked from outside: whole, correctly hashed, and exactly what
// the prices and rewards on screen account for; every panel reached had its way out.
// bench/soak_player runs the same loop for as many missions as asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "bench/soak_loop.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(SoakTest, TwentyMissionsKeepEveryInvariant) {
  const test_support::TempDir folder("soak");
  soak::Options options;
  options.program = SW_SABLEWICK_BIN;
  options.content_dir = std::string(SW_SOURCE_DIR) + "/content";
  options.folder = folder.path();
  options.missions = 20;
  options.kills = 6;
  options.seed = 20270103u;
  std::vector<std::string> derailed;
  options.progress = [&derailed](const std::string& line) {
    if (line.find("derailed") != std::string::npos) derailed.push_back(line);
  };
  const soak::Result r = soak::RunSoak(options);
  // Each broken invariant names the seed, the session, the mission and the script lines.
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
  EXPECT_EQ(r.crashes, 0);
  EXPECT_GE(r.missions, 20);
  EXPECT_EQ(r.kills, 6);
  // The player's walks are deterministic; one that misses ends its session early, which is no
  // fault of the game but must stay rare, or the soak plays less than it claims.
  EXPECT_LE(r.derailed, r.sessions / 5) << (derailed.empty() ? std::string() : derailed.front());
  std::printf("missions %d (won %d, lost %d, left %d) in %d sessions, kills %d, derailed %d, %.1f s\n",
              r.missions, r.wins, r.losses, r.abandoned, r.sessions, r.kills, r.derailed, r.seconds);
}

// The same seed plays the same game: two soaks of one seed (no kills, whose moments are wall
// time, and no advertisements, whose stand-ins answer from other threads) end with the same
// save, the daily reward's claim time aside, after the same missions and the same tools. In its
// 20 missions this seed wins every level of the board by car and uses every tool, so a change
// that leaves the soak walking past the gates shows here.
TEST(SoakTest, ASeedReplaysTheSameGame) {
  auto play = [](const std::string& folder) {
    soak::Options options;
    options.program = SW_SABLEWICK_BIN;
    options.content_dir = std::string(SW_SOURCE_DIR) + "/content";
    options.folder = folder;
    options.missions = 20;
    options.ads_every = 0;
    options.seed = 77u;
    const soak::Result r = soak::RunSoak(options);
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
    std::ifstream in(folder + "/data/SavedGame.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json save = nlohmann::json::parse(text.str(), nullptr, false);
    if (save.is_object() && save.contains("dailyRewardsData") && save["dailyRewardsData"].is_object())
      save["dailyRewardsData"].erase("lastRewardClaimTime");
    save.erase("hashOfSaveData");
    return std::make_pair(r, save.dump());
  };
  const test_support::TempDir a("soak-a"), b("soak-b");
  const auto [first, first_save] = play(a.path());
  const auto [second, second_save] = play(b.path());
  EXPECT_EQ(first.sessions, second.sessions);
  EXPECT_EQ(first.missions, second.missions);
  EXPECT_EQ(first.wins, second.wins);
  EXPECT_EQ(first.by_kind, second.by_kind);
  EXPECT_EQ(first.wins_by_level, second.wins_by_level);
  EXPECT_EQ(first.tools, second.tools);
  EXPECT_EQ(first_save, second_save);
  auto count = [](const auto& map, const auto& key) {
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
  };
  for (int level = 3; level <= 6; ++level)
    EXPECT_GT(count(first.wins_by_level, level), 0) << "level " << level;
  for (const std::string tool : {"crowbar", "gas", "lock picked", "pick broken", "lock lost, out of picks"})
    EXPECT_GT(count(first.tools, tool), 0) << tool;
}

}  // namespace
