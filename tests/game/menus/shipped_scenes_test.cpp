// The shipped menu scenes: they load and run without a warning, and what the store sells is
// gear that the gear shop's catalogue knows by name (else a purchase would grant nothing useful).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/ui/selectable.h"
#include "game/hideout/gear_selection.h"
#include "game/menus/store_manager.h"
#include "game/menus/ui_handler.h"
#include "game/state/gear.h"
#include "game/state/progress.h"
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

TEST_F(ShippedScenes, TheStoreSellsGearTheCatalogueKnows) {
  // The gear shop's catalogue as the gameplay scene loads it; opening the shop once sets up
  // the saved gear list from it.
  Load("Sablewick");
  Frames(1);
  engine::SceneObject* shop_object = Obj("/UI/Computer/Panel/Frame/Gear");
  auto* shop = shop_object ? shop_object->GetComponent<GearSelection>() : nullptr;
  ASSERT_NE(shop, nullptr);
  ASSERT_FALSE(shop->GearDetails.empty());
  std::set<std::string> gear;
  for (const GearValues& g : shop->GearDetails) gear.insert(g.Name);
  shop->CheckSaveDataGears();

  Load("Home");
  Frames(1);
  auto* store = Obj("/UI/Store")->GetComponent<StoreManager>();
  ASSERT_NE(store, nullptr);
  ASSERT_FALSE(store->VirtualItems.empty());
  SaveData& save = *SaveData::Instance;
  for (int i = 0; i < static_cast<int>(store->VirtualItems.size()); ++i) {
    const VirtualItem& item = store->VirtualItems[i];
    EXPECT_TRUE(gear.count(item.ItemKey)) << item.ItemKey;
    // A purchase unlocks that gear in the save and adds its amount.
    save.Coins = item.Price;
    store->PurchaseVirtualItem(i);
    EXPECT_EQ(save.Coins, 0) << item.ItemKey;
    bool granted = false;
    for (const PlayerStats& g : save.Players)
      if (g.Name == item.ItemKey) granted = !g.Lock && g.Amount >= item.AmountToGive;
    EXPECT_TRUE(granted) << item.ItemKey;
  }
}

TEST_F(ShippedScenes, OneGearAtOnePriceInTheGearShopTheStoreAndTheNewGameList) {
  Load("Sablewick");
  Frames(1);
  auto* shop = Obj("/UI/Computer/Panel/Frame/Gear")->GetComponent<GearSelection>();
  ASSERT_NE(shop, nullptr);
  // The catalogue is the new game's list, position for position, counted where it is counted.
  ASSERT_EQ(shop->GearDetails.size(), Gear::kPieces.size());
  for (std::size_t i = 0; i < Gear::kPieces.size(); ++i) {
    EXPECT_EQ(shop->GearDetails[i].Name, Gear::kPieces[i].Name);
    EXPECT_EQ(shop->GearDetails[i].hasAmount, Gear::kPieces[i].counted) << Gear::kPieces[i].Name;
  }
  const std::vector<GearValues> catalogue = shop->GearDetails;

  Load("Home");
  Frames(1);
  auto* store = Obj("/UI/Store")->GetComponent<StoreManager>();
  ASSERT_NE(store, nullptr);
  for (const VirtualItem& item : store->VirtualItems) {
    SCOPED_TRACE(item.Name);
    const GearValues* gear = nullptr;
    for (const GearValues& g : catalogue)
      if (g.Name == item.ItemKey) gear = &g;
    ASSERT_NE(gear, nullptr);
    // The store's bundle costs what its units cost in the gear shop; one-time gear is one unit.
    EXPECT_EQ(item.Price, gear->CoinsPrice * item.AmountToGive);
    if (!gear->hasAmount) {
      EXPECT_EQ(item.AmountToGive, 1);
    }
  }
}

TEST_F(ShippedScenes, TheMenuAndTheStoreShowOneBalanceThroughPurchases) {
  Progress::EnsureLoaded().Coins = 3300;
  Load("Home");
  Frames(2);
  Obj("/UI/Main/StoreButton")->GetComponent<engine::ui::Button>()->Click();
  Frames(2);
  ASSERT_TRUE(Active("/UI/Store"));
  auto* store = Obj("/UI/Store")->GetComponent<StoreManager>();
  auto same = [this] { return Text("/UI/Store/Box/Coins/Text") + "$" == Text("/UI/Balance/Text"); };
  EXPECT_TRUE(same()) << Text("/UI/Balance/Text");
  store->PurchaseVirtualItem(0);  // the flashlight
  Frames(1);
  EXPECT_EQ(Text("/UI/Balance/Text"), "2500$");
  EXPECT_TRUE(same());
  EXPECT_EQ(Text("/UI/Store/Box/Hint"), "Bought Flashlight. Balance: 2500$");
  EXPECT_EQ(Text("/UI/Store/Box/Items/Item0/Price"), "Owned");
  store->PurchaseVirtualItem(0);  // a second click buys nothing
  Frames(1);
  EXPECT_EQ(Text("/UI/Balance/Text"), "2500$");
  EXPECT_TRUE(same());
  EXPECT_EQ(SaveData::Instance->Players[Gear::kFlashlight].Amount, 1);
}

}  // namespace
