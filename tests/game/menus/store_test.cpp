// The coin store and the unlock holder: prices at the balance's edge, what a purchase grants,
// the coin label, and one holder per run.
#include <gtest/gtest.h>

#include "engine/platform/files.h"
#include "game/menus/store_manager.h"
#include "game/state/progress.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

// Buys from a small store scene and checks the three places a purchase can show: the save in
// memory, the save file and the preferences. Start sets up the save before it loads the scene, so
// that the store opens with a known balance and a gear list of two locked pieces. Gear named in
// that list is unlocked and counted in the save, other items are counted in the preferences, and
// with an empty list nothing is sold.
class StoreTest : public MenuFixture {
 protected:
  void Start(int coins) {
    SaveData& save = Progress::EnsureLoaded();
    save.Coins = coins;
    save.Players = {{"Flashlight", true, 0}, {"Crowbar", true, 0}};
    Load("StoreTiny");
    Frames(1);
    store = Obj("/Store")->GetComponent<StoreManager>();
    ASSERT_NE(store, nullptr);
  }
  // Reads the file afresh, so a check on the result proves that a purchase was written and not
  // just held in SaveData::Instance.
  SaveData Saved() {
    SaveData s;
    EXPECT_TRUE(s.OverwriteFromJson(*engine::platform::ReadTextFile(SaveFile())));
    return s;
  }
  StoreManager* store = nullptr;
};

TEST_F(StoreTest, AnItemAtExactlyTheBalanceIsBoughtAndOneOverIsRefused) {
  struct Case {
    int item;
    bool bought;
  } cases[] = {{0, true}, {1, false}};  // priced 100 and 101
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Start(100);
    store->PurchaseVirtualItem(c.item);
    EXPECT_EQ(SaveData::Instance->Coins, c.bought ? 0 : 100);
    EXPECT_EQ(Prefs().GetInt("Spray Paint"), c.bought ? 3 : 0);
    if (c.bought) {
      EXPECT_EQ(Saved().Coins, 0);
    }
    // Clears the count of 3 from the first case, which the second one expects to be 0.
    Prefs().DeleteAll();
  }
}

TEST_F(StoreTest, GearItemsAreOwnedInTheSaveAndOtherItemsCountInThePreferences) {
  Start(1000);
  store->PurchaseVirtualItem(2);  // Flashlight x1
  store->PurchaseVirtualItem(3);  // Crowbar x2
  store->PurchaseVirtualItem(3);
  store->PurchaseVirtualItem(0);  // Spray Paint x3
  store->PurchaseVirtualItem(0);
  SaveData s = Saved();
  // The five purchases cost 370 in all, which leaves 630.
  EXPECT_EQ(s.Coins, 1000 - 50 - 60 - 60 - 100 - 100);
  ASSERT_EQ(s.Players.size(), 2u);
  EXPECT_FALSE(s.Players[0].Lock);
  EXPECT_EQ(s.Players[0].Amount, 1);
  EXPECT_TRUE(s.GotFlash);  // the flashlight works in play, as one bought in the gear shop
  EXPECT_FALSE(s.Players[1].Lock);
  EXPECT_EQ(s.Players[1].Amount, 4);
  // A second store opened on the file shows what was really written, independent of the one in
  // use.
  engine::platform::PreferenceStore on_disk(data_dir + "/prefs.json");
  EXPECT_EQ(on_disk.GetInt("Spray Paint"), 6);
  EXPECT_FALSE(Prefs().HasKey("Crowbar"));
}

TEST_F(StoreTest, NothingIsSoldBeforeTheGearShopHasMadeTheGearList) {
  Start(1000);
  // An empty list cannot tell gear from other items, so the spray paint is refused as well, which
  // makes two log lines.
  SaveData::Instance->Players.clear();
  store->PurchaseVirtualItem(3);  // Crowbar: would otherwise land in the preferences
  store->PurchaseVirtualItem(0);
  EXPECT_EQ(SaveData::Instance->Coins, 1000);
  EXPECT_FALSE(Prefs().HasKey("Crowbar"));
  EXPECT_EQ(log.Count("once the gear list is set up"), 2);
}

TEST_F(StoreTest, ButtonsShowTheItemsAndTheCoinLabelFollowsTheSaveEveryFrame) {
  Start(250);
  EXPECT_EQ(Text("/Canvas/Item3/Name"), "Bar");
  EXPECT_EQ(Text("/Canvas/Item1/Price"), "101");
  EXPECT_EQ(Obj("/Canvas/Item2/Icon")->GetComponent<engine::ui::Image>()->picture, "icon2");
  EXPECT_EQ(Text("/Canvas/Coins"), "250");
  SaveData::Instance->Coins = 4321;  // changed elsewhere while the store is open
  Frames(1);
  EXPECT_EQ(Text("/Canvas/Coins"), "4321");
}

TEST_F(StoreTest, FaultyItemsAndIndicesSellNothing) {
  Start(500);
  // One index below the range, one just past the four items and one far beyond.
  for (int id : {-1, 4, 1 << 30}) store->PurchaseVirtualItem(id);
  // A negative price would pay the buyer 1000 coins if it were simply subtracted.
  store->VirtualItems[0].Price = -1000;
  store->PurchaseVirtualItem(0);
  store->VirtualItems[1].Price = 10;
  store->VirtualItems[1].AmountToGive = -5;
  store->PurchaseVirtualItem(1);
  EXPECT_EQ(SaveData::Instance->Coins, 500);
  // Three indices and two faulty items, with one warning each.
  EXPECT_EQ(Warnings(), 5);
}

TEST_F(StoreTest, CloseStoreHidesItAndResumesTime) {
  AdLink::Set(&ads);
  Start(0);
  engine.SetTimeScale(0);
  store->CloseStore();
  EXPECT_FALSE(Active("/Store"));
  EXPECT_EQ(engine.time().time_scale, 1);
  // The @1 shows that time was already running again when the event was sent.
  EXPECT_EQ(ads.calls.back(), "FlowEvent store_closed store_closed completed @1");
}

TEST_F(StoreTest, TheFirstUnlockHolderOfTheRunStaysAndLaterOnesGo) {
  Start(0);
  InAppController* first = InAppController::Instance();
  ASSERT_NE(first, nullptr);
  Load("StoreTiny");
  Frames(2);
  EXPECT_EQ(InAppController::Instance(), first);
  int holders = 0;
  // Both scenes are searched, so a second holder left in either one is counted. Each comparison
  // adds 1 or 0.
  for (auto* scene : {&engine.active_scene(), &engine.persistent_scene()})
    for (auto& root : scene->roots()) holders += root->GetComponent<InAppController>() != nullptr;
  EXPECT_EQ(holders, 1);
  // Empty key lists still remove the ads.
  first->UnlockEverything();
  EXPECT_EQ(Prefs().GetInt("REMOVE_ADS"), 1);
}

}  // namespace
