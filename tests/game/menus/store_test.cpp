// The coin store and the unlock holder: prices at the balance's edge, what a purchase grants,
// the coin label, and one holder per run.
#include <gtest/gtest.h>

#include <cerrno>

#include "engine/platform/files.h"
#include "engine/ui/selectable.h"
#include "game/menus/store_manager.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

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
  SaveData Saved() {
    SaveData s;
    const std::optional<std::string> text = engine::platform::ReadTextFile(SaveFile());
    EXPECT_TRUE(text.has_value()) << "no save file";
    if (text) {
      EXPECT_TRUE(s.OverwriteFromJson(*text));
    }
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
  SaveData::Instance->Players.push_back({"Lock picks", true, 0});
  store->VirtualItems[1].ItemKey = "Lock picks";  // counted gear: sold again and again
  store->VirtualItems[1].AmountToGive = 5;
  store->PurchaseVirtualItem(2);  // Flashlight x1
  store->PurchaseVirtualItem(3);  // Crowbar
  store->PurchaseVirtualItem(1);  // Lock picks x5
  store->PurchaseVirtualItem(1);
  store->PurchaseVirtualItem(0);  // Spray Paint x3
  store->PurchaseVirtualItem(0);
  SaveData s = Saved();
  EXPECT_EQ(s.Coins, 1000 - 50 - 60 - 101 - 101 - 100 - 100);
  ASSERT_EQ(s.Players.size(), 3u);
  EXPECT_FALSE(s.Players[0].Lock);
  EXPECT_EQ(s.Players[0].Amount, 1);
  EXPECT_TRUE(s.GotFlash);  // the flashlight works in play, as one bought in the gear shop
  EXPECT_FALSE(s.Players[1].Lock);
  EXPECT_FALSE(s.Players[2].Lock);
  EXPECT_EQ(s.Players[2].Amount, 10);
  engine::platform::PreferenceStore on_disk(data_dir + "/prefs.json");
  EXPECT_EQ(on_disk.GetInt("Spray Paint"), 6);
  EXPECT_FALSE(Prefs().HasKey("Crowbar"));
}

TEST_F(StoreTest, OwnedOneTimeGearIsNotSoldAgainAndEachPurchaseSaysWhatItDid) {
  Start(1000);
  store->PurchaseVirtualItem(2);  // Torch (the flashlight)
  EXPECT_EQ(log.Count("Store: Bought Torch. Balance: 950$"), 1);
  EXPECT_EQ(Text("/Canvas/Item2/Price"), "Owned");
  EXPECT_FALSE(store->VirtualItems[2].ItemButton->interactable);
  EXPECT_EQ(Text("/Canvas/Item3/Price"), "60");
  // Clicked again all the same (a key, a script): nothing is taken.
  store->PurchaseVirtualItem(2);
  EXPECT_EQ(SaveData::Instance->Coins, 950);
  EXPECT_EQ(SaveData::Instance->Players[0].Amount, 1);
  EXPECT_EQ(log.Count("Store: Torch is owned already"), 1);
  // Owned in the gear shop counts the same.
  SaveData::Instance->Players[1].Lock = false;
  store->PurchaseVirtualItem(3);
  EXPECT_EQ(SaveData::Instance->Coins, 950);
  Start(30);
  store->PurchaseVirtualItem(3);
  EXPECT_EQ(log.Count("Store: Not enough coins for Bar (60$)"), 1);
}

TEST_F(StoreTest, AFreshSaveHasItsGearListSoTheStoreSellsFromTheFirstStart) {
  // A first start that opens the store before any gear shop: the load step made the list.
  SaveData& save = Progress::EnsureLoaded();
  ASSERT_EQ(save.Players.size(), 5u);
  Frames(1);  // a first start's one write lands at the end of its frame, with the list in it
  EXPECT_EQ(Saved().Players, save.Players);
  save.Coins = 50;
  Load("StoreTiny");
  Frames(1);
  store = Obj("/Store")->GetComponent<StoreManager>();
  store->PurchaseVirtualItem(2);  // the flashlight at exactly the balance
  EXPECT_EQ(Saved().Coins, 0);
  EXPECT_FALSE(Saved().Players[0].Lock);
  // A record that somehow lost its list gets it back before a gear item is sold.
  SaveData::Instance->Players.clear();
  SaveData::Instance->Coins = 100;
  store->PurchaseVirtualItem(3);  // Crowbar: would otherwise land in the preferences
  EXPECT_EQ(SaveData::Instance->Coins, 40);
  ASSERT_EQ(SaveData::Instance->Players.size(), 5u);
  EXPECT_FALSE(SaveData::Instance->Players[1].Lock);
  EXPECT_FALSE(Prefs().HasKey("Crowbar"));
}

// A stop of the program at any step of either write of a purchase (the save with the coins,
// the preferences with the item) is played as that write failing there and a new start reading
// both files: the player has paid and got the item, or neither, or at worst paid for nothing;
// never the item for free.
TEST_F(StoreTest, AStopAtAnyWriteOfAPurchaseNeverGivesTheItemForFree) {
  using engine::platform::FileStep;
  for (FileStep step :
       {FileStep::Create, FileStep::Write, FileStep::Fsync, FileStep::Rename, FileStep::FolderSync}) {
    for (int nth : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << ", write " << nth);
      Start(500);
      ASSERT_TRUE(SaveLoad::SaveProgress());
      ASSERT_TRUE(Prefs().Save());
      {
        engine::platform::ScopedFileFault fault({step, nth, EIO, false});
        store->PurchaseVirtualItem(0);  // Spray Paint x3 for 100
      }
      const int coins = Saved().Coins;
      const int paint = engine::platform::PreferenceStore(data_dir + "/prefs.json").GetInt("Spray Paint");
      EXPECT_TRUE((coins == 500 && paint == 0) || (coins == 400 && paint == 3) ||
                  (coins == 400 && paint == 0))
          << coins << " coins, " << paint << " paint";
      // The run itself never shows coins it does not have on disk unless the item is lost too.
      EXPECT_FALSE(SaveData::Instance->Coins == 500 && Prefs().GetInt("Spray Paint") == 3);
      Prefs().DeleteAll();
      ASSERT_TRUE(Prefs().Save());
    }
  }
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
