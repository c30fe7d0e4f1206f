// The shipped menu scenes: they load and run without a warning, and what the store sells is
// gear that the gear shop's catalogue knows by name (else a purchase would grant nothing useful).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "game/menus/store_manager.h"
#include "game/menus/ui_handler.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

class ShippedScenes : public MenuFixture {
 protected:
  ShippedScenes() { engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR); }
  ~ShippedScenes() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }
};

TEST_F(ShippedScenes, SplashAndHomeLoadAndRunWithoutWarnings) {
  Load("Splash");
  Seconds(5.2f);
  EXPECT_EQ(SceneName(), "Home");
  Frames(2);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Log) << line.text;
  EXPECT_TRUE(Active("/UI/Main"));
  EXPECT_TRUE(Active("/UI/DailyRewardsPanel"));  // a first start has a reward due
  EXPECT_EQ(Text("/UI/DailyRewardsPanel/Box/Cards/Day7/Text Reward"), "2500 Coins");
}

TEST_F(ShippedScenes, TheGameplaySceneCarriesThePausePanel) {
  Load("Sablewick");
  Frames(2);
  UIHandler* ui = UIHandler::Instance.get();
  ASSERT_NE(ui, nullptr);
  EXPECT_FALSE(Active("/UI/PauseMenu/Panel"));
  ui->Pause();
  EXPECT_TRUE(Active("/UI/PauseMenu/Panel"));
  ui->Home();
  EXPECT_TRUE(Active("/UI/Loading"));
  Seconds(6.1f);
  EXPECT_EQ(SceneName(), "Home");
}

void CollectGearNames(const nlohmann::json& j, std::set<std::string>& names, bool& found) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "GearDetails" && it.value().is_array()) {
        found = true;
        for (const auto& g : it.value())
          if (g.is_object() && g.contains("Name") && g["Name"].is_string()) names.insert(g["Name"]);
      }
      CollectGearNames(it.value(), names, found);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) CollectGearNames(e, names, found);
  }
}

TEST_F(ShippedScenes, TheStoreSellsGearTheCatalogueKnows) {
  std::ifstream in(std::string(SW_CONTENT_DIR) + "/scenes/Sablewick.json");
  const nlohmann::json gameplay = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(gameplay.is_discarded());
  std::set<std::string> gear;
  bool has_catalogue = false;
  CollectGearNames(gameplay, gear, has_catalogue);
  if (!has_catalogue) GTEST_SKIP() << "the gameplay scene has no gear catalogue (GearDetails) yet";

  Load("Home");
  Frames(1);
  auto* store = Obj("/UI/Store")->GetComponent<StoreManager>();
  ASSERT_NE(store, nullptr);
  ASSERT_FALSE(store->VirtualItems.empty());
  for (const VirtualItem& item : store->VirtualItems) EXPECT_TRUE(gear.count(item.ItemKey)) << item.ItemKey;
}

}  // namespace
