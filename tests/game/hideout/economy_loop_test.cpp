// The economy loop played by the real program, headless, from a fresh data folder, through
// the hideout computer's buttons (tests/fixtures/scripts/economy_loop.txt). The coins left
// in the save file must be exactly what the scene's prices say.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/core/registry.h"
#include "game/state/save_data.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kFirstTimeBonus = 5000;
const char* kLootMarker = "# ---- the loot";

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

Json ReadJson(const std::string& path) { return Json::parse(ReadFile(path)); }

// The first object named `name` anywhere under `j`.
const Json* FindNamed(const Json& j, const std::string& name) {
  if (j.is_object()) {
    if (j.contains("name") && j["name"] == name) return &j;
    for (auto& [k, v] : j.items())
      if (const Json* hit = FindNamed(v, name)) return hit;
  } else if (j.is_array()) {
    for (const Json& v : j)
      if (const Json* hit = FindNamed(v, name)) return hit;
  }
  return nullptr;
}

// The component of type `type` on `object`.
const Json& Component(const Json& object, const std::string& type) {
  for (const Json& c : object["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("no " + type);
}

// The prices the scene gives the things the loop buys and sells.
struct Prices {
  int plate = 0, mission1 = 0, mission2 = 0, mission2_gear = 0;
  int loot = 0;  // the pieces of missions 1 and 2 together
};

Prices ScenePrices() {
  const std::string content = SW_SOURCE_DIR "/content";
  const Json scene = ReadJson(content + "/scenes/Sablewick.json");
  const Json computer = ReadJson(content + "/templates/Computer.json");
  Prices p;
  p.plate = Component(*FindNamed(scene, "PlatePanel"), "ChangeNoPlate")["namePrice"];
  const Json& m1 = Component(*FindNamed(computer, "Mission1"), "TaskScript");
  const Json& m2 = Component(*FindNamed(computer, "Mission2"), "TaskScript");
  p.mission1 = m1["price"];
  p.mission2 = m2["price"];
  const Json& shop = Component(*FindNamed(computer, "Gear"), "GearSelection");
  p.mission2_gear =
      m2["requireGear"] ? shop["GearDetails"][m2["gearIndex"].get<int>()]["CoinsPrice"].get<int>() : 0;
  // Every piece of missions 1 and 2, each taken and sold once: the kinds are their ItemIDs in
  // the scene. The first mission credits no loot; its pieces stay in the session and are
  // credited with the second mission's.
  const Json& market = Component(*FindNamed(computer, "Market"), "LootSelection");
  const Json* levels = FindNamed(scene, "Levels");
  for (const char* level : {"L1", "L2"}) {
    const Json* l = levels ? FindNamed(*levels, level) : nullptr;
    const Json* loot = l ? FindNamed(*l, "Loot") : nullptr;
    if (!loot || !loot->contains("children") || (*loot)["children"].empty())
      throw std::runtime_error(std::string("no loot under /Levels/") + level + "/Loot");
    for (const Json& piece : (*loot)["children"]) {
      const int kind = piece["overrides"]["."]["components"]["ItemID"]["ID"];
      p.loot += market["lootDetails"][kind]["CoinsPrice"].get<int>();
    }
  }
  return p;
}

class EconomyLoop : public ::testing::Test {
 protected:
  // Runs the program headless on `script`; returns its exit code (-1 when it crashed).
  int Run(const std::string& script) {
    const std::string data = dir + "/data";
    fs::create_directories(data);
    std::vector<std::string> args = {
        SW_SABLEWICK_BIN,         "--headless", "--scene", "Sablewick", "--data-dir", data, "--content-dir",
        SW_SOURCE_DIR "/content", "--script",   script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string err = dir + "/stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_WRONLY);
      if (fd < 0 || null < 0 || dup2(fd, 2) < 0 || dup2(null, 1) < 0) _exit(126);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return -1;
    stderr_text = ReadFile(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  SaveData Saved() {
    SaveData data;
    std::string problem;
    EXPECT_TRUE(data.OverwriteFromJson(ReadFile(dir + "/data/SavedGame.json"), &problem)) << problem;
    return data;
  }

  const test_support::TempDir temp{"economy"};
  const std::string dir = temp.path();
  std::string stderr_text;
};

const std::string kScript = SW_TEST_FIXTURES "/scripts/economy_loop.txt";

TEST_F(EconomyLoop, FirstMissionAndTheSecondsGearThroughTheScreens) {
  // The script up to the loot, which needs the aim and the pick button.
  const std::string full = ReadFile(kScript);
  const size_t cut = full.find(kLootMarker);
  ASSERT_NE(cut, std::string::npos);
  const std::string first_half = dir + "/first_half.txt";
  std::ofstream(first_half) << full.substr(0, cut) << "quit\n";

  ASSERT_EQ(Run(first_half), 0) << stderr_text;
  const Prices p = ScenePrices();
  const SaveData s = Saved();
  EXPECT_EQ(s.Coins, kFirstTimeBonus - p.plate - p.mission1 - p.mission2 - p.mission2_gear);
  EXPECT_EQ(s.Level, 2);
  EXPECT_TRUE(s.Tasks_Unlock[0]);
  EXPECT_TRUE(s.Tasks_Unlock[1]);
  EXPECT_TRUE(s.GotCar);
  EXPECT_TRUE(s.GotFlash);
  EXPECT_EQ(s.NoPlateTxt, "SAB-001");
}

TEST_F(EconomyLoop, WholeLoopWithLootSoldPieceByPiece) {
  app::RegisterAllTypes();
  const engine::TypeInfo* gc = engine::Registry::Get().Find("GameController");
  ASSERT_NE(gc, nullptr);
  if (!gc->FindOperation("PickStealObject"))
    GTEST_SKIP() << "GameController has no PickStealObject operation yet (the aim and the pick button); "
                    "the loot half of economy_loop.txt runs once it is registered";

  ASSERT_EQ(Run(kScript), 0) << stderr_text;
  const Prices p = ScenePrices();
  const SaveData s = Saved();
  EXPECT_EQ(s.Coins, kFirstTimeBonus - p.plate - p.mission1 - p.mission2 - p.mission2_gear + p.loot);
  EXPECT_GE(s.Level, 3);
  EXPECT_TRUE(s.Tasks_Unlock[0]);
  EXPECT_TRUE(s.Tasks_Unlock[1]);
  for (int k = 0; k < SaveData::kStealItemCount; ++k) EXPECT_EQ(s.StealItemsAmount[k], 0) << "kind " << k;
}

}  // namespace
