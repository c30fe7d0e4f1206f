/*
 * Opens the computer panel, switches between its screens and hands control back on closing.
 * Show_MainScreen refreshes balance and shop, holds the player, clears both markers and then
 * decides anew which to show, using the session's mission, picked items and the save. The
 * session's fromlevel flag and TempItemList are consumed here, so a hint lasts until it has been
 * read or looked at. The gear shop later reads requiregear and taskObj from this hub, so both have
 * to be set before its screen is enabled.
 */
#include "game/hideout/computer_script.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"
#include "game/hideout/gear_selection.h"
#include "game/hideout/hideout_ui.h"
#include "game/hideout/level_selection.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/progress.h"
#include "game/state/wallet.h"

using engine::SceneObject;
using hideout::SetActive;

// Claimed in OnCreate only while empty and given up in OnDestroy only by its holder, so a later
// hub going away does not clear the first one's claim.
engine::Ref<ComputerScript> ComputerScript::Instance;

namespace {
constexpr int kGearEntry = 1;    // main-screen child of the gear shop's entry
constexpr int kMarketEntry = 4;  // main-screen child of the black market's entry
// The entry swings between scale 1 and 1.1, half a second each way, so a full pulse takes one
// second.
constexpr float kPulseScale = 1.1f;
constexpr float kPulseSeconds = 0.5f;
}  // namespace

void ComputerScript::OnCreate() {
  if (!Instance) Instance = engine::Ref<ComputerScript>(this);
  engine::Ref<ComputerScript> self(this);
  // The callback holds a Ref and checks it instead of keeping a bare this. It ignores the
  // announced number, because UpdateCurrency reads the wallet itself.
  balance_listener_ = Wallet::BalanceChanged().Listen([self](int) {
    if (ComputerScript* hub = self.get()) hub->UpdateCurrency();
  });
}

void ComputerScript::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  Wallet::BalanceChanged().Leave(balance_listener_);
  // Zeroing the handle keeps the destructor from handing the same one back a second time.
  balance_listener_ = 0;
}

ComputerScript::~ComputerScript() { Wallet::BalanceChanged().Leave(balance_listener_); }

// A panel that is itself active under an inactive parent counts as closed, and so does an unset
// panel.
bool ComputerScript::IsOpen() const {
  const SceneObject* panel = ComputerPanel.get();
  return panel && panel->active_in_hierarchy();
}

void ComputerScript::Show_MainScreen() {
  const SaveData& save = Progress::EnsureLoaded();
  // Click() plays through _audio, so the source is looked up before the first click.
  _audio =
      engine::Ref<engine::audio::AudioSource>(scene_object()->GetComponent<engine::audio::AudioSource>());
  SetActive(_MainScreen, true);
  UpdateCurrency();
  if (SceneObject* gear = _GearScreen.get())
    if (auto* shop = gear->GetComponent<GearSelection>()) shop->InIt();

  Click();
  DisableScreens();
  SetActive(ComputerPanel, true);
  // Screens is filled from scene data and may list the main screen too, so it is switched on again
  // after DisableScreens.
  SetActive(_MainScreen, true);
  HoldPlayer();
  // The mission's balance labels show the same coins (the save may have been loaded just now).
  Wallet::AnnounceBalance();

  // The markers are worked out afresh on every opening.
  requiregear = false;
  SetActive(BuyGearText, false);
  SetActive(SellItemsText, false);
  StopPulse(kGearEntry);
  StopPulse(kMarketEntry);

  GameManager_Utility& session = GameManager_Utility::Instance();
  if (session.fromlevel) {
    // The flag is used up here: opening the computer again without choosing a mission gives no
    // gear hint, since requiregear was reset above.
    session.fromlevel = false;
    LevelSelection* board = _RobTipsScreen.get();
    TaskScript* entry = board ? board->Entry(session.CurrentLevel) : nullptr;
    taskObj = engine::Ref<TaskScript>(entry);
    if (!entry) {
      engine::LogWarning("The mission board has no entry for mission " +
                         std::to_string(session.CurrentLevel) + "; no gear hint");
    } else {
      // Any gear the mission needs that is not there to use: not bought, or used up.
      bool missing = false;
      // A mission that needs no gear leaves missing false, so neither marker nor pulse appears.
      for (int g : entry->NeededGear()) missing = missing || !Gear::Usable(g);
      if (missing) {
        requiregear = true;
        SetActive(BuyGearText, true);
        Pulse(kGearEntry);
      }
    }
  }
  if (FreshLootInStock(session, save)) {
    SetActive(SellItemsText, true);
    Pulse(kMarketEntry);
  }
}

// Example: two fresh pieces of kind 3 with one still carried give 2 > 1, so there is something to
// sell; with both carried, 2 > 2 fails and the loop moves on to the next piece.
bool ComputerScript::FreshLootInStock(const GameManager_Utility& session, const SaveData& save) {
  // The unseen pieces less those still carried (not yet brought to the market: the first job's),
  // counted per kind; cash is paid out at once and is nothing to sell.
  const int kinds = static_cast<int>(save.StealItemsAmount.size());
  for (const PickedItem& fresh : session.TempItemList) {
    const int id = fresh.ID;
    // The range check has to come first, as the ID indexes the saved stock. A kind with nothing in
    // stock is skipped however many were picked.
    if (id < 0 || id >= kinds || save.StealItemsAmount[id] <= 0) continue;
    auto same = [id](const PickedItem& p) { return p.ID == id; };
    const auto unseen = std::count_if(session.TempItemList.begin(), session.TempItemList.end(), same);
    const auto carried = std::count_if(session.ItemList.begin(), session.ItemList.end(), same);
    if (unseen > carried) return true;
  }
  return false;
}

// The walking player is released before the mission starts. The panel is hidden in every case,
// including when no mission was chosen or no controller is there to start it.
void ComputerScript::Close_MainScreen() {
  Click();
  DisableScreens();
  ReleasePlayer();
  if (GameManager_Utility::Instance().GameState == GamePhase::OnMission) {
    Progress::EnsureLoaded();  // the level start reads the saved progress
    if (MissionEvents* mission = GameManager_Utility::Instance().mission())
      mission->StartChosenMission();
    else
      engine::LogWarning("No mission controller in the scene; the chosen mission cannot start");
  }
  SetActive(ComputerPanel, false);
}

void ComputerScript::ShowOnly(SceneObject* screen) {
  Click();
  DisableScreens();
  SetActive(screen, true);
}

void ComputerScript::Show_GearScreen() { ShowOnly(_GearScreen.get()); }
void ComputerScript::Show_RobTipsScreen() {
  ShowOnly(_RobTipsScreen ? _RobTipsScreen->scene_object() : nullptr);
}
void ComputerScript::Show_BrackenfellScreen() { ShowOnly(_BrackenfellScreen.get()); }
void ComputerScript::Show_BankScreen() { ShowOnly(_BankScreen.get()); }
void ComputerScript::Show_BlackMarketScreen() {
  ShowOnly(_BlackMarketScreen.get());
  // Opening the market counts as having looked at the loot, so its hint goes at once, whether or
  // not anything is sold.
  DisableMarketIndicator();
}

void ComputerScript::UpdateCurrency() {
  const std::string text = Wallet::Text(Wallet::Balance());
  for (auto& label : balanceTxt) hideout::SetText(label.get(), text);
}

void ComputerScript::DisableGearIndicator() {
  SetActive(BuyGearText, false);
  StopPulse(kGearEntry);
}

void ComputerScript::DisableMarketIndicator() {
  // Emptying the list is what makes FreshLootInStock return false until something new is picked;
  // hiding the marker alone would bring it back on the next opening.
  GameManager_Utility::Instance().TempItemList.clear();
  SetActive(SellItemsText, false);
  StopPulse(kMarketEntry);
}

void ComputerScript::DisableScreens() {
  for (auto& screen : Screens) SetActive(screen, false);
}

void ComputerScript::Click() {
  if (btnClip.empty()) return;
  if (auto* source = _audio.get()) source->PlayOneShot(btnClip);
}

void ComputerScript::Pulse(int index) {
  SceneObject* entry = hideout::Child(_MainScreen.get(), index);
  auto* rect = entry ? entry->GetComponent<engine::ui::UiRect>() : nullptr;
  auto* tweens = engine::tween::TweenEngine::Current();
  if (!rect || !tweens) return;
  // One pulse per entry: an earlier one (paused or running) goes first.
  tweens->KillTweensOf(entry);
  // The old tween may have stopped partway, so the scale goes back to 1 before the new pulse
  // starts.
  rect->local_scale = {1, 1, 1};
  tweens->RectScale(rect, {kPulseScale, kPulseScale, kPulseScale}, kPulseSeconds)
      .SetLoops(-1, engine::tween::LoopType::Yoyo);
}

// The tween is paused, not killed; the next Pulse on this entry removes it. The scale is reset
// after the pause, and also when no tween engine exists, so the entry does not stay enlarged.
void ComputerScript::StopPulse(int index) {
  SceneObject* entry = hideout::Child(_MainScreen.get(), index);
  if (!entry) return;
  if (auto* tweens = engine::tween::TweenEngine::Current()) tweens->PauseTweensOf(entry);
  if (auto* rect = entry->GetComponent<engine::ui::UiRect>()) rect->local_scale = {1, 1, 1};
}

// Remembers whether the mission really held the player, so ReleasePlayer undoes only a hold made
// here. Opening the computer again while holding does not ask for a second hold.
void ComputerScript::HoldPlayer() {
  MissionEvents* mission = GameManager_Utility::Instance().mission();
  if (holding_player_ || !mission) return;
  holding_player_ = mission->HoldWalkingPlayer();
}

void ComputerScript::ReleasePlayer() {
  if (!holding_player_) return;
  // Cleared before the mission is looked up, so the hold is forgotten even if the mission is gone
  // by now.
  holding_player_ = false;
  if (MissionEvents* mission = GameManager_Utility::Instance().mission()) mission->ReleaseWalkingPlayer();
}
