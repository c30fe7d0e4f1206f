// The hideout computer on the shipped gameplay scene, headless: the board, the gear shop,
// the black market, the hub's markers and the hand-over to the mission controller.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <tuple>
#include <vector>

#include "engine/platform/files.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "game/hideout/computer_script.h"
#include "game/hideout/gear_selection.h"
#include "game/hideout/level_selection.h"
#include "game/hideout/loot_selection.h"
#include "game/hideout/mission_report.h"
#include "game/mission/game_controller.h"
#include "game/state/ad_link.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/save_data.h"
#include "game/state/wallet.h"
#include "tests/support/game_fixture.h"
#include "tests/support/recording_ads.h"

namespace {

// Drives the hideout computer through the shipped scene the way a player would: tests press
// buttons by scene path and read back labels, colours and shown objects. The fixture loads the
// scene, runs two frames and keeps pointers to the hub, board, shop, market and mission
// controller. A test usually writes the save or the session first and then shows a screen again,
// because the screens pick up their state when they are shown. Results are checked in three
// places: on screen, in the live save and in the text of the save file. One test works on the
// mission report text alone and needs no scene.
const std::string kFrame = "/UI/Computer/Panel/Frame";
// Ends in the bare word on purpose: tests append the mission number and the child, so mission 3
// gives ".../Mission3/BuyButton".
const std::string kBoard = kFrame + "/Board/LevelsPanel/Mission";
const std::string kGear = kFrame + "/Gear";
const std::string kMarket = kFrame + "/Market";

// The fixture holds plain pointers into the loaded scene. A test that loads the scene again has to
// fetch the ones it uses again.
class Hideout : public GameFixture {
 protected:
  void SetUp() override {
    // Points the loaders at the shipped content instead of the test fixtures, which must happen
    // before Load; TearDown points them back.
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
    hub = ComputerScript::Instance.get();
    gc = GameController::Instance.get();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(gc, nullptr);
    board = hub->_RobTipsScreen.get();
    shop = Obj(kGear)->GetComponent<GearSelection>();
    market = Obj(kMarket)->GetComponent<LootSelection>();
    ASSERT_TRUE(board && shop && market);
  }
  void TearDown() override {
    // A test's ad recorder is a local of the test body and is gone by now, so the link to it is
    // cleared before another test can call through it.
    AdLink::Set(nullptr);
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }

  // Checks that the button is shown before clicking it, so a test cannot press what the player
  // does not see. The assertion leaves just this helper: on failure nothing is clicked, and the
  // calling test goes on.
  void Press(const std::string& path) {
    ASSERT_TRUE(Active(path)) << path << " is not shown";
    Obj(path)->GetComponent<engine::ui::Button>()->Click();
  }
  // Reads the label whether or not it is shown; tests that care about that check Active as well.
  // The path must exist, since the object found is used at once.
  std::string Text(const std::string& path) { return Obj(path)->GetComponent<engine::ui::TextLabel>()->text; }
  engine::Color Colour(const std::string& path) {
    return Obj(path)->GetComponent<engine::ui::Graphic>()->color;
  }
  // Looks the instance up on each call, so it also holds after a scene reload. Writing through it
  // changes the live save and leaves the file alone.
  SaveData& save() { return *SaveData::Instance; }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
  // An unreadable file gives an empty text, so a search in it fails the expectation instead of
  // stopping the test.
  std::string SavedText() { return engine::platform::ReadTextFile(SaveFile()).value_or(""); }
  // Missions are numbered from 1, while Tasks_Unlock counts from 0: mission 2 has its flag at
  // index 1.
  int Price(int mission) { return board->Entry(mission)->price; }
  // Goes through the main screen first because the missions entry has to be shown before Press
  // accepts it. Calling this again is also how a test makes the board pick up changed save data.
  void OpenBoard() {
    hub->Show_MainScreen();
    Press(kFrame + "/Main/MissionsEntry");
  }

  ComputerScript* hub = nullptr;
  GameController* gc = nullptr;
  LevelSelection* board = nullptr;
  GearSelection* shop = nullptr;
  LootSelection* market = nullptr;
};

TEST_F(Hideout, BuyingAtTheExactPriceLeavesZeroAndOneCoinShortShowsLowCash) {
  // The balance equals the price, the smallest sum that may still buy, so exactly 0 must be left.
  save().Coins = Price(1);
  for (int i = 0; i < 3; ++i) OpenBoard();  // three showings, one purchase
  EXPECT_EQ(Text(kBoard + "1/BuyButton/Price"), std::to_string(Price(1)) + "$");
  Press(kBoard + "1/BuyButton");
  EXPECT_EQ(save().Coins, 0);
  EXPECT_TRUE(save().Tasks_Unlock[0]);
  EXPECT_TRUE(Active(kBoard + "1/PlayButton"));
  EXPECT_FALSE(Active(kBoard + "1/BuyButton"));
  // The file is searched as well as the live save: the purchase has to be written at once, not at
  // some later save.
  EXPECT_NE(SavedText().find("\"Coins\": 0"), std::string::npos);
  EXPECT_EQ(Text(kFrame + "/Main/Balance"), "0$");
  EXPECT_EQ(Text(kFrame + "/Board/Balance"), "0$") << "the board refreshes the balance at once";
  EXPECT_EQ(Text(kFrame + "/Bank/Balance"), "0$");

  // Level 2 puts mission 2 on offer instead of locked. One coin below its price is the largest
  // balance that must be refused.
  save().Level = 2;
  save().Coins = Price(2) - 1;
  OpenBoard();
  Press(kBoard + "2/BuyButton");
  EXPECT_EQ(save().Coins, Price(2) - 1);
  EXPECT_FALSE(save().Tasks_Unlock[1]);
  EXPECT_TRUE(Active(kFrame + "/Board/LowCash"));
  EXPECT_EQ(Text(kFrame + "/Board/LowCash"), "Low Cash");
}

TEST_F(Hideout, BoardStatesFollowTheSavedLevelAndFlags) {
  // One row sets the saved level and the bought flags, then names the state expected for chosen
  // missions; missions left out of the row are not checked.
  struct Case {
    int level;
    std::vector<int> bought;                        // missions whose flag is set
    std::vector<std::pair<int, std::string>> want;  // mission -> completed, buy, play or locked
  };
  // In the second row, at level 4, missions 1 and 3 lie below the level and are completed, 4 is
  // the current one and not bought, so it can be bought, 5 lies above and is locked, and 6 lies
  // above too but has its flag, so it can be played.
  const Case cases[] = {
      {1, {}, {{1, "buy"}, {2, "locked"}, {11, "locked"}}},
      {4, {1, 2, 3, 6}, {{1, "completed"}, {3, "completed"}, {4, "buy"}, {5, "locked"}, {6, "play"}}},
      {4, {1, 2, 3, 4}, {{4, "play"}}},
      // Beyond PlayableLevels (6) entries are refreshed from their flags only.
      {9, {1, 2, 3, 4, 5, 6, 8}, {{6, "completed"}, {7, "locked"}, {8, "play"}, {9, "locked"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Level " + std::to_string(c.level));
    save().Level = c.level;
    // Clears the flags of the row before; otherwise its purchases would still show in this one.
    save().Tasks_Unlock.assign(SaveData::kTaskCount, false);
    for (int m : c.bought) save().Tasks_Unlock[m - 1] = true;
    OpenBoard();
    for (const auto& [m, state] : c.want) {
      SCOPED_TRACE("mission " + std::to_string(m));
      const std::string e = kBoard + std::to_string(m);
      // Each part is compared in both directions, so a state also fails when a second one shows
      // beside it. LockInfo belongs to two states, as it tells the needs before buying.
      EXPECT_EQ(Active(e + "/Completed"), state == "completed");
      EXPECT_EQ(Active(e + "/BuyButton"), state == "buy");
      EXPECT_EQ(Active(e + "/PlayButton"), state == "play");
      EXPECT_EQ(Active(e + "/LockImg"), state == "locked");
      EXPECT_EQ(Active(e + "/LockInfo"), state == "locked" || state == "buy");
    }
  }
}

TEST_F(Hideout, TheBoardShowsWhatEachMissionNeedsAndWhetherItIsOwnedBeforeBuying) {
  // Mission 3 can be bought, 4 and 5 are locked; 2 is bought. Each shows its needs where the
  // player sees the entry (LockInfo before buying, Info after).
  save().Level = 3;
  // Index 1 is mission 2. Mission 1 is not marked as bought by this test and still shows Info,
  // because it lies below level 3.
  save().Tasks_Unlock[1] = true;
  // Two picks in stock make the counted gear read as owned for missions 4 and 5, while the
  // sleeping gas of mission 4 stays to be bought.
  Wallet::GrantGear(Gear::kLockPicks, 2);
  OpenBoard();
  struct Case {
    int mission;
    const char* shown;  // the label the entry shows now
    const char* text;
  } cases[] = {
      {1, "Info", "No gear needed"},
      {2, "Info", "Needs: Flashlight (buy)"},
      {3, "LockInfo", "Needs: Crowbar (buy)"},
      {4, "LockInfo", "Needs: Sleeping gas (buy), Lock picks (owned)"},
      {5, "LockInfo", "Needs: Lock picks (owned)"},
      {8, "LockInfo", "Needs: Sleeping gas (buy), Crowbar (buy)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    const std::string e = kBoard + std::to_string(c.mission) + "/" + c.shown;
    EXPECT_TRUE(Active(e));
    EXPECT_EQ(Text(e), c.text);
  }
  // Bought in the gear shop: the next showing says so; picks used up say "buy" again.
  Wallet::GrantGear(Gear::kCrowbar, 0);
  // Just the amount changes here. Counted gear is owned as long as some is left, whereas the
  // crowbar granted above with an amount of 0 reads as owned.
  save().Players[Gear::kLockPicks].Amount = 0;
  OpenBoard();
  EXPECT_EQ(Text(kBoard + "3/LockInfo"), "Needs: Crowbar (owned)");
  EXPECT_EQ(Text(kBoard + "5/LockInfo"), "Needs: Lock picks (buy)");
}

TEST_F(Hideout, ChoosingAMissionAsksForItsAdAndEventWhenTheAdLayerIsThere) {
  save().Level = 3;
  save().Tasks_Unlock[2] = true;
  RecordingAds ads;
  // The recorder has to be in place before the mission is chosen, because the choice is what asks
  // for the ad.
  AdLink::Set(&ads);
  OpenBoard();
  Press(kBoard + "3/PlayButton");
  board->BackBtn();
  shop->PlayLevel();
  // The whole list is compared, so a missing, extra or reordered call fails.
  EXPECT_EQ(ads.calls,
            (std::vector<std::string>{
                "flag Task_Accepted_AdActive", "ShowAd 1", "event Task_Accepted_3",
                "flow level_selection_to_player_selection level_selection_to_player_selection completed",
                "flow player_selection_to_level_selection player_selection_to_level_selection completed"}));
  EXPECT_EQ(session().CurrentLevel, 3);
  EXPECT_EQ(session().GameState, GamePhase::OnMission);
  EXPECT_FALSE(session().incar);
  EXPECT_EQ(session().SessionStatus, 1);
}

// A chosen mission says so on the board: its button reads "Chosen" and a line under the grid
// names the step that sets off (buying the missing gear first where there is any).
TEST_F(Hideout, ChoosingAMissionSaysSoOnTheBoardAndNamesTheNextStep) {
  // Mission 1 needs no gear and mission 2 needs the flashlight, so the rows cover no need, a need
  // still open and a need already met.
  const struct {
    int level;
    bool gear_owned;
    std::string line;
  } cases[] = {
      {1, false, "Mission 1 chosen. Close the computer [Esc] to set off."},
      {2, false, "Mission 2 chosen. Buy its gear, then close the computer to set off."},
      {2, true, "Mission 2 chosen. Close the computer [Esc] to set off."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Every row starts from a newly loaded scene. The hub and board pointers from the previous one
    // are fetched again below; shop, market and gc are not, so this loop must not use them.
    Load("Sablewick");
    Frames(2);
    board = ComputerScript::Instance->_RobTipsScreen.get();
    hub = ComputerScript::Instance.get();
    save().Level = c.level;
    // The mission at the saved level with its flag set is in the "play" state, which is what shows
    // the button pressed below.
    save().Tasks_Unlock[c.level - 1] = true;
    if (c.gear_owned) Wallet::GrantGear(Gear::kFlashlight, 0);
    OpenBoard();
    const std::string entry = kBoard + std::to_string(c.level);
    EXPECT_EQ(Text(entry + "/PlayButton/Label"), "Choose");
    EXPECT_FALSE(Active(kFrame + "/Board/LowCash"));
    Press(entry + "/PlayButton");
    EXPECT_EQ(Text(entry + "/PlayButton/Label"), "Chosen");
    // The line about the choice uses the same label that tells of a refused purchase, so it has to
    // be hidden before the choice and shown after it.
    EXPECT_TRUE(Active(kFrame + "/Board/LowCash"));
    EXPECT_EQ(Text(kFrame + "/Board/LowCash"), c.line);
    Press(kFrame + "/Board/BackButton");  // shown again: still chosen
    Press(kFrame + "/Main/MissionsEntry");
    EXPECT_EQ(Text(entry + "/PlayButton/Label"), "Chosen");
  }
}

TEST_F(Hideout, ChoosingAMissionThatNeedsLockedGearMarksTheShopUntilTheGearIsBought) {
  save().Level = 2;
  save().Tasks_Unlock[1] = true;
  const TaskScript* m2 = board->Entry(2);
  // The rest of the test hangs on the scene's own data: without a gear need on mission 2 nothing
  // would be marked.
  ASSERT_TRUE(m2->requireGear);
  OpenBoard();
  Press(kBoard + "2/PlayButton");
  EXPECT_EQ(session().CurrentLevel, 2);
  EXPECT_EQ(session().GameState, GamePhase::OnMission);
  // A chosen mission's button is switched off, so the same choice cannot be made twice in a row.
  EXPECT_FALSE(Obj(kBoard + "2/PlayButton")->GetComponent<engine::ui::Button>()->interactable);

  Press(kFrame + "/Board/BackButton");  // back to the main screen: the choice is read now
  EXPECT_TRUE(hub->requiregear);
  EXPECT_TRUE(Active(kFrame + "/Main/BuyGearText"));
  auto* entry = Obj(kFrame + "/Main/GearEntry")->GetComponent<engine::ui::UiRect>();
  // Gives the pulse time to move. The check asks for a scale above 1.01, not an exact value, so it
  // does not depend on the curve of the pulse.
  Seconds(0.25f);
  EXPECT_GT(entry->local_scale.x, 1.01f) << "the gear-shop entry pulses";

  hub->Show_MainScreen();  // a second opening without a new choice
  EXPECT_FALSE(Active(kFrame + "/Main/BuyGearText"));
  // The flag is used up by one showing of the main screen: the first one reads the choice and
  // marks the shop, the second finds nothing new and hides the text.
  EXPECT_FALSE(session().fromlevel);

  // The play button is switched off by now, so the choice is repeated through the flag;
  // CurrentLevel still holds mission 2.
  session().fromlevel = true;  // choose again, then go to the shop
  hub->Show_MainScreen();
  Press(kFrame + "/Main/GearEntry");
  // The slot takes time to change colour, and the exact values below hold once that has ended.
  Seconds(1.1f);
  const std::string slot = kGear + "/Slots/Slot" + std::to_string(m2->gearIndex);
  // No red and full blue is the mark on the needed slot; red returning to 1 after the purchase
  // shows that the mark is gone.
  EXPECT_EQ(Colour(slot).r, 0.0f);
  EXPECT_EQ(Colour(slot).b, 1.0f);
  shop->SelectGear(m2->gearIndex);
  save().Coins = shop->GearDetails[m2->gearIndex].CoinsPrice;
  Press(kGear + "/Detail/BuyButton");
  EXPECT_EQ(save().Coins, 0);
  EXPECT_FALSE(Active(kFrame + "/Main/BuyGearText"));
  // Stopping the pulse is not enough: the entry must be back at its normal size, not left
  // somewhere in mid-swing.
  EXPECT_FLOAT_EQ(entry->local_scale.x, 1.0f);
  Seconds(1.1f);
  EXPECT_EQ(Colour(slot).r, 1.0f);

  // Counted gear used up marks the shop as well: mission 5's lock picks, bought once, none left.
  save().Players[Gear::kLockPicks] = {"Lock picks", false, 0};
  // Set straight in the session, because at level 2 the board shows mission 5 as locked and offers
  // no button for it.
  session().CurrentLevel = 5;
  session().fromlevel = true;
  hub->Show_MainScreen();
  EXPECT_TRUE(Active(kFrame + "/Main/BuyGearText"));
}

TEST_F(Hideout, UnseenLootMarksTheMarketUntilTheMarketIsOpened) {
  // Pieces still carried (not yet brought to the market) and cash are nothing to sell.
  session().TempItemList = {{3}, {21}};
  // Piece 3 now stands in both lists, as unseen and as still carried, which keeps the mark off
  // even though the save has an older piece of the same kind. ID 21 is cash.
  session().ItemList = {{3}};
  save().StealItemsAmount[3] = 1;  // an older piece of that kind
  hub->Show_MainScreen();
  EXPECT_FALSE(Active(kFrame + "/Main/SellItemsText")) << "the new piece is still carried";
  session().ItemList.clear();  // a win brought it to the market
  // Repeats by hand what a deposit does: the carried list is empty and the stock goes from 1 to 2.
  save().StealItemsAmount[3] = 2;
  hub->Show_MainScreen();
  EXPECT_TRUE(Active(kFrame + "/Main/SellItemsText"));
  auto* entry = Obj(kFrame + "/Main/MarketEntry")->GetComponent<engine::ui::UiRect>();
  Seconds(0.25f);
  EXPECT_GT(entry->local_scale.x, 1.01f) << "the black-market entry pulses";
  // Unlike the gear choice, this mark is not used up by showing the main screen; it lasts until
  // the market is opened.
  hub->Show_MainScreen();
  EXPECT_TRUE(Active(kFrame + "/Main/SellItemsText")) << "still unseen";

  Press(kFrame + "/Main/MarketEntry");
  // Opening the market empties the list of unseen pieces, and the hub has nothing left to mark
  // from then on.
  EXPECT_TRUE(session().TempItemList.empty());
  EXPECT_FALSE(Active(kFrame + "/Main/SellItemsText"));
  EXPECT_FLOAT_EQ(entry->local_scale.x, 1.0f);
  // A pulse that was reset but still running would have changed the size again within this time.
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(entry->local_scale.x, 1.0f) << "the pulse is paused";
  hub->Show_MainScreen();
  EXPECT_FALSE(Active(kFrame + "/Main/SellItemsText"));
}

TEST_F(Hideout, GearIsChargedOncePerPurchaseAndCountedGearAddsUp) {
  hub->Show_MainScreen();
  Press(kFrame + "/Main/GearEntry");
  // A counted item selected again and again, then bought three times.
  const int gas = 2;
  // The count and the repeated purchase below make sense for counted gear alone, so the scene's
  // entry is checked first.
  ASSERT_TRUE(shop->GearDetails[gas].hasAmount);
  const int price = shop->GearDetails[gas].CoinsPrice;
  // Selecting must not pile up buy actions: if it did, one press would charge several times and
  // the balance below would not come out at 7.
  for (int i = 0; i < 4; ++i) Press(kGear + "/Slots/Slot" + std::to_string(gas));
  // Enough for exactly three purchases, with a remainder of 7 that is recognisable and too small
  // for a fourth.
  save().Coins = 3 * price + 7;
  for (int i = 0; i < 3; ++i) Press(kGear + "/Detail/BuyButton");
  EXPECT_EQ(save().Coins, 7);
  EXPECT_EQ(Text(kGear + "/Detail/CountPanel/Amount"), "3");
  EXPECT_EQ(save().Players[gas].Amount, 3);
  EXPECT_FALSE(Active(kGear + "/Slots/Slot2/LockIcon"));
  Press(kGear + "/Detail/BuyButton");  // 7 coins left: refused without a word
  EXPECT_EQ(save().Coins, 7);

  // One-time gear: bought once, then shown as acquired; the flashlight and the shoes act.
  struct OneTime {
    int index;
    // A pointer to the save field lets one loop check two different flags, read below as
    // save().*g.flag.
    bool SaveData::*flag;
  };
  for (OneTime g : {OneTime{GearSelection::kFlashlight, &SaveData::GotFlash},
                    OneTime{GearSelection::kQuietShoes, &SaveData::FootSoundMute}}) {
    SCOPED_TRACE(shop->GearDetails[g.index].Name);
    shop->SelectGear(g.index);
    // Set anew for each item to its own price, so both purchases must end at 0.
    save().Coins = shop->GearDetails[g.index].CoinsPrice;
    Press(kGear + "/Detail/BuyButton");
    EXPECT_EQ(save().Coins, 0);
    EXPECT_TRUE(save().*g.flag);
    EXPECT_FALSE(Active(kGear + "/Detail/BuyButton"));
    EXPECT_TRUE(Active(kGear + "/Detail/Acquired"));
  }
  // Reads the button's own switch, so the check does not depend on whether the HUD above it is
  // shown.
  EXPECT_TRUE(Obj("/UI/Hud/FlashLightButton")->active_self()) << "the flashlight button is offered";
  const std::string file = SavedText();
  EXPECT_NE(file.find("\"GotFlash\": true"), std::string::npos);
  EXPECT_NE(file.find("\"FootSoundMute\": true"), std::string::npos);
}

TEST_F(Hideout, OwnedOneTimeGearIsNotOfferedAgainAndCountsShownAreTheSavedOnes) {
  hub->Show_MainScreen();
  Press(kFrame + "/Main/GearEntry");
  shop->SelectGear(Gear::kCrowbar);
  const int price = shop->GearDetails[Gear::kCrowbar].CoinsPrice;
  // More than the price, so the balance named in the note differs from zero and from the starting
  // sum.
  save().Coins = 5000;
  Press(kGear + "/Detail/BuyButton");
  EXPECT_EQ(save().Coins, 5000 - price);
  EXPECT_FALSE(Active(kGear + "/Detail/BuyButton"));
  EXPECT_EQ(Text(kGear + "/Detail/Notes"), "Bought Crowbar. Balance: " + std::to_string(5000 - price) + "$");
  // Gear owned from the store shows as owned here: acquired, no buy button.
  save().Players[Gear::kFlashlight].Lock = false;
  // The flag was changed directly in the save; going through the screens again is what makes the
  // shop pick it up.
  hub->Show_MainScreen();
  Press(kFrame + "/Main/GearEntry");
  shop->SelectGear(Gear::kFlashlight);
  EXPECT_FALSE(Active(kGear + "/Detail/BuyButton"));
  EXPECT_TRUE(Active(kGear + "/Detail/Acquired"));
  // Lock picks used up in missions: the shop shows what is left, from the save.
  save().Players[Gear::kLockPicks] = {"Lock picks", false, 2};
  hub->Show_MainScreen();
  Press(kFrame + "/Main/GearEntry");
  shop->SelectGear(Gear::kLockPicks);
  EXPECT_EQ(Text(kGear + "/Detail/CountPanel/Amount"), "2");
  Press(kGear + "/Detail/BuyButton");
  // The purchase counts on from the saved 2 and gives 3; a count the shop had kept for itself
  // would show another number.
  EXPECT_EQ(Text(kGear + "/Detail/CountPanel/Amount"), "3");
  EXPECT_EQ(save().Players[Gear::kLockPicks].Amount, 3);
}

TEST_F(Hideout, AWonMissionDepositsItsLootAndTheLastPieceSellsToWhite) {
  // Mission 2 won with two pieces of kind 5, a cash bundle and an ID that is no loot kind.
  save().Level = 2;
  // The starting balance is kept so that the check after the win measures just what the mission
  // added.
  const int coins = save().Coins;
  session().CurrentLevel = 2;
  session().GameState = GamePhase::OnMission;
  market->SelectStealItem(5);  // the detail panel shows kind 5 before the deposit
  // The detail panel writes the amount with a space, "0 X", while the slots write "0X"; the checks
  // below rely on both forms.
  EXPECT_EQ(Text(kMarket + "/Detail/Amount"), "0 X");
  session().ItemList = {{5}, {21}, {5}, {99}};
  // Starts the mission from the session, so CurrentLevel and GameState have to be set before it.
  gc->InIt();
  while (session().Objectives > 0) gc->TaskComplete();
  // The win is carried out GameWinDelay seconds after the last objective; the extra tenth makes
  // sure that moment has passed.
  Seconds(gc->GameWinDelay + 0.1f);
  EXPECT_TRUE(session().ItemList.empty());
  EXPECT_EQ(session().GameState, GamePhase::Idle);
  EXPECT_EQ(save().StealItemsAmount[5], 2);
  // The one cash bundle, ID 21, brings the 500. The two pieces of kind 5 go into stock and pay
  // nothing until they are sold, and ID 99 just leaves a line in the log.
  EXPECT_EQ(save().Coins, coins + 500);
  EXPECT_TRUE(log.Contains("ID 99"));
  EXPECT_EQ(Text(kMarket + "/Slots/Loot5/Count"), "2X");
  EXPECT_EQ(Text(kMarket + "/Detail/Amount"), "2 X");
  // Green marks a kind in stock and red one with none left, which the same count shows again after
  // the last sale.
  EXPECT_EQ(Colour(kMarket + "/Slots/Loot5/Count").g, 1.0f);
  EXPECT_EQ(Colour(kMarket + "/Slots/Loot5/Count").r, 0.0f);

  hub->Show_MainScreen();
  Press(kFrame + "/Main/MarketEntry");
  Frames(1);
  Press(kMarket + "/Slots/Loot5");
  EXPECT_EQ(Text(kMarket + "/Detail/Amount"), "2 X");
  const int price = market->lootDetails[5].CoinsPrice;
  const int before = save().Coins;
  // Two presses for a stock of two: the second sells the last piece, after which the count reads 0
  // and the button is hidden.
  Press(kMarket + "/Detail/SellButton");
  Press(kMarket + "/Detail/SellButton");
  EXPECT_EQ(save().Coins, before + 2 * price);
  EXPECT_EQ(save().StealItemsAmount[5], 0);
  EXPECT_EQ(Text(kMarket + "/Slots/Loot5/Count"), "0X");
  EXPECT_EQ(Colour(kMarket + "/Slots/Loot5/Count").r, 1.0f);
  EXPECT_FALSE(Active(kMarket + "/Detail/SellButton"));
  EXPECT_NE(SavedText().find("\"Coins\": " + std::to_string(before + 2 * price)), std::string::npos);
}

TEST_F(Hideout, CreditsStopAtTheLargestCoinValue) {
  save().StealItemsAmount[3] = 1;
  // Just 10 below the limit, so a plain addition of a larger price would run past the range of
  // int.
  save().Coins = INT_MAX - 10;
  hub->Show_MainScreen();
  hub->Show_BlackMarketScreen();
  Frames(1);
  market->SelectStealItem(3);
  Obj(kMarket + "/Detail/SellButton")->GetComponent<engine::ui::Button>()->Click();
  EXPECT_EQ(save().Coins, INT_MAX);
  session().ItemList = {{21}};
  // Three different ways of earning are tried at the limit: a sale, deposited cash and the coins
  // after an ad. Each must leave the balance at INT_MAX.
  market->AddStealItems();
  EXPECT_EQ(save().Coins, INT_MAX);
  gc->AddCoinsAfterAd();
  EXPECT_EQ(save().Coins, INT_MAX);
}

// "Sell all" is the one-piece sale once per piece: the same coins (the cap included) and the
// same stock and saved record as pressing "Sell one" that many times; other kinds stay.
TEST_F(Hideout, SellAllEqualsOneSalePerPiece) {
  struct Case {
    // The third row starts 500 below INT_MAX, so the cap comes into play once its four pieces are
    // worth more than 500 together.
    int stock, coins;
  } cases[] = {{3, 100}, {1, 0}, {4, INT_MAX - 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stock) + " pieces from " + std::to_string(c.coins));
    hub->Show_MainScreen();
    hub->Show_BlackMarketScreen();
    Frames(1);
    // Sets up the same stock and balance on each call, sells one by one or all at once, and
    // returns coins, stock, label and file text for comparison.
    auto run = [&](bool all) {
      save().StealItemsAmount[3] = c.stock;
      // A second kind that is not selected; its 2 pieces must survive both ways of selling.
      save().StealItemsAmount[4] = 2;
      save().Coins = c.coins;
      // The save was changed behind the market's back, so it has to read the stock again before
      // the slot is pressed.
      market->SetStealItems();
      Press(kMarket + "/Slots/Loot3");
      if (all) {
        Press(kMarket + "/Detail/SellAllButton");
      } else {
        for (int i = 0; i < c.stock; ++i) Press(kMarket + "/Detail/SellButton");
      }
      EXPECT_FALSE(Active(kMarket + "/Detail/SellButton"));
      EXPECT_FALSE(Active(kMarket + "/Detail/SellAllButton"));
      EXPECT_EQ(save().StealItemsAmount[4], 2);
      return std::make_tuple(save().Coins, save().StealItemsAmount[3], Text(kMarket + "/Slots/Loot3/Count"),
                             SavedText());
    };
    const auto one_by_one = run(false);
    const auto all = run(true);
    // Comparing the tuples includes the complete save file, so the two ways may not differ in any
    // saved value.
    EXPECT_EQ(all, one_by_one);
    EXPECT_EQ(std::get<1>(all), 0);
  }
  // Nothing shown to sell: one line, nothing changes.
  market->current = -1;
  const int coins = save().Coins;
  // Called directly, since the button is hidden when there is nothing to sell. With current at -1
  // no kind is selected.
  market->SellAll();
  EXPECT_EQ(save().Coins, coins);
  EXPECT_TRUE(log.Contains("SellAll"));
}

TEST(MissionReportText, ItemsWithPricesTimeAndTools) {
  // The position in the catalogue is the loot ID: 0 is the Watch at 120 and 1 the Ring at 300. In
  // the first case two Rings, a Watch and cash make 600 + 120 + 500 = 1220.
  const std::vector<LootValues> catalogue = {{"Watch", 0, "", 0, 120}, {"Ring", 1, "", 0, 300}};
  struct Case {
    // Equal pieces are joined as "2 x" with the price of one, in the order in which the kinds
    // first appear. Cash, ID 21, counts 500 without a catalogue entry; IDs of no known kind are
    // left out of both list and sum.
    std::vector<int> ids;
    // Shown as minutes and two-digit seconds: 102.4 gives 1:42 and 61 gives 1:01. A value that is
    // not a number reads as 0:00.
    float seconds;
    std::vector<std::string> tools;
    std::string want;
  } cases[] = {
      {{1, 0, 1, 21},
       102.4f,
       {"lock picks", "sleeping gas"},
       "Taken: 2 x Ring 300$, Watch 120$, Cash 500$\nWorth 1220$   Time 1:42\nTools: lock picks, sleeping "
       "gas"},
      {{}, 0, {}, "Taken: nothing\nWorth 0$   Time 0:00\nTools: none"},
      {{1}, 61, {}, "Taken: Ring 300$\nWorth 300$   Time 1:01\nTools: none"},
      {{99, -1}, std::nanf(""), {}, "Taken: nothing\nWorth 0$   Time 0:00\nTools: none"},  // no such kinds
  };
  for (const Case& c : cases) EXPECT_EQ(MissionReport::Compose(c.ids, c.seconds, c.tools, catalogue), c.want);
  // The first job keeps its pieces for the next paid one, whose report lists them apart.
  EXPECT_EQ(MissionReport::Compose({0, 1}, {}, false, 17, {}, catalogue),
            "Taken: Watch 120$, Ring 300$\nCarried to your next paid job, then to the black "
            "market\nWorth 420$   Time 0:17\nTools: none");
  // On a paid job the carried pieces count into the worth, 300 + 120 + 300 = 720, but the carried
  // Ring is listed apart and not joined with the new one.
  EXPECT_EQ(MissionReport::Compose({1}, {0, 1}, true, 17, {"crowbar"}, catalogue),
            "Taken: Ring 300$\nCarried from before: Watch 120$, Ring 300$\nWorth 720$   Time 0:17\nTools: "
            "crowbar");
}

TEST_F(Hideout, AWonMissionReportsItsLootTimeAndTools) {
  save().Level = 2;
  session().CurrentLevel = 2;
  session().GameState = GamePhase::OnMission;
  gc->InIt();
  // This is the playing time that the report has to show as 0:03.
  Seconds(3);
  Wallet::GrantGear(Gear::kCrowbar, 0);  // the crowbar is owned, so it can be used
  gc->UseCrowBar();
  gc->UseCrowBar();  // once in the report
  session().ItemList = {{5}, {21}, {5}};
  Frames(2);
  while (session().Objectives > 0) gc->TaskComplete();
  Seconds(gc->GameWinDelay + 0.2f);
  ASSERT_TRUE(Active("/UI/LevelComplete"));
  // Name and price come from the scene's own catalogue, so the expected text follows when they
  // change there.
  const LootValues& five = market->lootDetails[5];
  EXPECT_EQ(Text("/UI/LevelComplete/Box/Report"),
            "Taken: 2 x " + five.Name + " " + std::to_string(five.CoinsPrice) + "$, Cash 500$\nWorth " +
                std::to_string(2 * five.CoinsPrice + 500) + "$   Time 0:03\nTools: crowbar");
}

TEST_F(Hideout, CallsOutsideTheCataloguesAreIgnoredWithOneWarning) {
  const int coins = save().Coins;
  struct Bad {
    const char* what;
    // Kept as a callable so that one loop can run calls with different targets and signatures.
    std::function<void()> call;
  };
  const Bad bad[] = {
      {"BuyLevel 0", [&] { board->BuyLevel(0); }},
      {"BuyLevel 12", [&] { board->BuyLevel(12); }},
      {"BuyLevel INT_MIN", [&] { board->BuyLevel(INT_MIN); }},
      {"PlayLevel 22", [&] { board->PlayLevel(22); }},
      {"SelectGear 5", [&] { shop->SelectGear(5); }},
      {"SelectGear -1", [&] { shop->SelectGear(-1); }},
      {"SelectStealItem 21", [&] { market->SelectStealItem(21); }},
      {"the hub with no entry for the chosen mission",
       [&] {
         // The hub looks for the chosen mission's entry when this flag is set; without it, mission
         // 42 would go unnoticed.
         session().fromlevel = true;
         session().CurrentLevel = 42;
         hub->Show_MainScreen();
       }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    // Emptied before each call, so the count below belongs to that call alone.
    log.Clear();
    b.call();
    int warnings = 0;
    for (const auto& line : log.Lines()) warnings += line.level == engine::LogLevel::Warning;
    // Exactly one: silence would hide the mistake, and several lines would mean that more than one
    // layer reports it.
    EXPECT_EQ(warnings, 1);
  }
  EXPECT_EQ(save().Coins, coins);
  // Still the first entry in both places: a refused selection must not move the current one.
  EXPECT_EQ(shop->current, 0);
  EXPECT_EQ(market->current, 0);
}

TEST_F(Hideout, CataloguesAndSlotsOfDifferentLengthsUseTheCommonLengthWithAWarning) {
  shop->Gears.pop_back();  // 5 catalogue entries, 4 slots
  // Shortens the slots to ten while the catalogue keeps its kinds, including kind 15 used below.
  market->Loots.resize(10);
  log.Clear();
  hub->Show_MainScreen();
  // The second showing meets the same mismatch but must not warn again.
  hub->Show_MainScreen();
  int gear_warnings = 0;
  for (const auto& line : log.Lines())
    gear_warnings += line.text.find("Gear shop: 5 catalogue entries, 4 slots") == 0;
  EXPECT_EQ(gear_warnings, 1);
  EXPECT_EQ(shop->CommonLength(), 4);
  log.Clear();
  // Gear 4 is in the catalogue but has no slot, and with a common length of 4 the valid indices
  // are 0 to 3. It is refused, while 3 is still accepted.
  shop->SelectGear(4);
  EXPECT_TRUE(log.Contains("no gear 4"));
  EXPECT_EQ(shop->current, 0);
  shop->SelectGear(3);
  EXPECT_EQ(shop->current, 3);

  // Kind 15 lies beyond the ten slots left, so its stock has no place on screen and must still be
  // read from the save.
  save().StealItemsAmount[15] = 2;
  log.Clear();
  market->SetStealItems();
  market->SetStealItems();
  int warnings = 0;
  for (const auto& line : log.Lines()) warnings += line.level == engine::LogLevel::Warning;
  EXPECT_EQ(warnings, 1) << "warned once, not on every refresh";
  EXPECT_EQ(market->lootDetails[15].amount, 2) << "kinds without a slot still keep their stock";
}

TEST_F(Hideout, ClosingStartsOnlyAChosenMissionAndGivesThePlayerBack) {
  hub->Show_MainScreen();
  EXPECT_TRUE(hub->IsOpen());
  EXPECT_FALSE(Active("/Player")) << "the walking player waits while the computer is open";
  // Cleared so that the line looked for below can come from this closing alone.
  log.Clear();
  Press(kFrame + "/CloseButton");
  EXPECT_FALSE(hub->IsOpen());
  EXPECT_TRUE(Active("/Player"));
  EXPECT_FALSE(log.Contains("from init"));

  // Buys mission 1 by its flag, which makes the board offer its play button.
  save().Tasks_Unlock[0] = true;
  OpenBoard();
  Press(kBoard + "1/PlayButton");
  Press(kFrame + "/CloseButton");
  // This log line tells that the mission was started. It was absent when the computer was closed
  // without a choice, so closing alone does not start one.
  EXPECT_TRUE(log.Contains("from init"));
  EXPECT_TRUE(Active("/Levels/L1"));
}

TEST_F(Hideout, ANewGameHasNoCarToBoardUntilThePlateIsBought) {
  EXPECT_FALSE(Active("/Car/BackTrigger"));
  EXPECT_FALSE(save().GotCar);
  gc->EnableNumberPlatePanel();
  // A blank field keeps Buy from doing anything; a typed plate buys.
  Press("/UI/PlatePanel/Box/BuyButton");
  // The purchase takes effect after a delay, so the check that nothing was bought means something
  // only once that time has passed.
  Seconds(1.1f);
  EXPECT_FALSE(save().GotCar);
  Obj("/UI/PlatePanel/Box/Field")->GetComponent<engine::ui::InputField>()->SetText("SAB-001");
  Press("/UI/PlatePanel/Box/BuyButton");
  Seconds(1.1f);
  EXPECT_TRUE(save().GotCar);
  EXPECT_TRUE(Active("/Car"));
  // The trigger was off at the start of the game, so owning the car is what makes it possible to
  // board.
  EXPECT_TRUE(Active("/Car/BackTrigger"));
}

}  // namespace
