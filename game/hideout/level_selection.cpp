/*
 * Builds the mission board from the children of LevelsPanel and turns saved progress into what
 * each entry shows. OnEnable leads to Refresh, which binds an entry's two buttons, lets
 * CheckLockUnlock set the view from the bought flag, and then adjusts it for finished missions and
 * the current one; the order matters, because CheckLockUnlock would undo the adjustment. Buying
 * pays through Wallet and marks the mission bought, while choosing records it in the
 * GameManager_Utility session. Mission numbers count from 1, entries and bought flags from 0.
 */
#include "game/hideout/level_selection.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/hideout/hideout_ui.h"
#include "game/state/ad_link.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/helper.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

using hideout::SetActive;

namespace {

constexpr float kChosenMessageSeconds = 8.0f;  // long enough to read after the click

// The mission's bought flag; a flag index outside the saved list reads as not bought.
bool Bought(int index) {
  const std::vector<bool>& flags = Progress::EnsureLoaded().Tasks_Unlock;
  return index >= 0 && index < static_cast<int>(flags.size()) && flags[index];
}

void WritePrice(engine::ui::Button* buy, int price) {
  if (buy) hideout::SetText(hideout::ChildLabel(buy->scene_object(), 1), Wallet::Text(price));
}

// The play button reads "Chosen" once its mission is chosen (it is no longer pressable then).
void WritePlayLabel(engine::ui::Button* play) {
  if (play)
    hideout::SetText(hideout::ChildLabel(play->scene_object(), 0), play->interactable ? "Choose" : "Chosen");
}

// What the board says right after a mission is chosen: the choice and the step that sets off.
std::string ChosenText(int level, bool gear_missing) {
  return "Mission " + std::to_string(level) +
         (gear_missing ? " chosen. Buy its gear, then close the computer to set off."
                       : " chosen. Close the computer [Esc] to set off.");
}

}  // namespace

// ---- TaskScript

std::vector<int> TaskScript::NeededGear() const {
  // With requireGear set, gearIndex 2 and moreGear {2, 5}, the result is {2, 5}: duplicates are
  // dropped and the order of first mention is kept. Without requireGear, gearIndex is ignored, so
  // its default 0 does not ask for gear 0.
  std::vector<int> gear;
  if (requireGear) gear.push_back(gearIndex);
  for (int g : moreGear)
    if (std::find(gear.begin(), gear.end(), g) == gear.end()) gear.push_back(g);
  return gear;
}

std::string TaskScript::NeedsText() const {
  const std::vector<int> gear = NeededGear();
  if (gear.empty()) return "No gear needed";
  std::string text = "Needs: ";
  for (std::size_t i = 0; i < gear.size(); ++i) {
    if (i) text += ", ";
    text += Gear::NameOf(gear[i]) + (Gear::Usable(gear[i]) ? " (owned)" : " (buy)");
  }
  return text;
}

void TaskScript::CheckLockUnlock() {
  WritePrice(Buy_Btn.get(), price);
  WritePlayLabel(Play_Btn.get());
  // What the mission needs shows before it is bought as after.
  const std::string needs = NeedsText();
  for (const auto* label_object : {&Info, &LockInfo})
    if (engine::SceneObject* o = label_object->get())
      if (auto* label = o->GetComponent<engine::ui::TextLabel>()) label->SetText(needs);
  if (Bought(index)) {
    SetActive(Play_Btn, true);
    SetActive(Info, true);
    SetActive(Buy_Btn, false);
    SetActive(LockImg, false);
    SetActive(LockInfo, false);
    unlock = true;
  } else {
    // A locked entry shows neither button here; Refresh afterwards brings out Buy on the current
    // mission alone.
    SetActive(LockImg, true);
    SetActive(LockInfo, true);
    SetActive(Buy_Btn, false);
    SetActive(Play_Btn, false);
    SetActive(Info, false);
    unlock = false;
  }
  SetActive(Completed, false);
}

void TaskScript::SetComplete() {
  // With both buttons hidden, a finished mission can be neither bought nor chosen from its entry.
  SetActive(Completed, true);
  SetActive(Info, true);
  SetActive(Buy_Btn, false);
  SetActive(Play_Btn, false);
  SetActive(LockImg, false);
}

// ---- GearScript

void GearScript::Start() {
  WritePrice(Buy_Btn.get(), price);
  // Buy stays hidden in both states; only Play and the lock image depend on the flag.
  SetActive(Buy_Btn, false);
  Unlock = Bought(index);
  SetActive(Play_Btn, Unlock);
  SetActive(LockImg, !Unlock);
}

// ---- LevelSelection

void LevelSelection::OnEnable() { Refresh(); }

void LevelSelection::RebuildEntries() {
  // Position in the panel decides the mission number, so reordering the children renumbers the
  // missions.
  LevelButtons.clear();
  if (engine::SceneObject* panel = LevelsPanel.get())
    for (auto& child : panel->children()) LevelButtons.emplace_back(child.get());
  if (static_cast<int>(LevelButtons.size()) > SaveData::kTaskCount)
    engine::LogWarning("The mission board has " + std::to_string(LevelButtons.size()) +
                       " entries; only the first " + std::to_string(SaveData::kTaskCount) + " can be bought");
}

void LevelSelection::Refresh() {
  RebuildEntries();
  const SaveData& save = Progress::EnsureLoaded();
  for (int p = 0; p < static_cast<int>(LevelButtons.size()); ++p) {
    engine::SceneObject* entry_object = LevelButtons[p].get();
    TaskScript* entry = entry_object ? entry_object->GetComponent<TaskScript>() : nullptr;
    // A child without a TaskScript is skipped but still uses up its mission number.
    if (!entry) continue;
    const int level = p + 1;
    // Each button carries exactly one action of the board, however often it is shown.
    engine::Ref<LevelSelection> self(this);
    // The listener holds a Ref and resolves it at click time, so a click does nothing once the
    // board no longer resolves.
    hideout::BindOnly(entry->Play_Btn.get(), [self, level] {
      if (LevelSelection* board = self.get()) {
        board->PlayLevel(level);
        board->PlayClick();
      }
    });
    hideout::BindOnly(entry->Buy_Btn.get(), [self, level] {
      if (LevelSelection* board = self.get()) {
        board->BuyLevel(level);
        board->PlayClick();
      }
    });
    entry->CheckLockUnlock();
    // With save.Level 3 and PlayableLevels 6, missions 1 and 2 become completed, mission 3 gets
    // its Buy button unless already bought, and missions 4 and up keep the view CheckLockUnlock
    // gave them.
    if (p < save.Level && p < PlayableLevels) {
      if (level != save.Level) {
        entry->SetComplete();
      } else if (!entry->unlock) {
        // LockInfo is left showing, so the needed gear can be read before paying.
        SetActive(entry->LockImg, false);
        SetActive(entry->Buy_Btn, true);
      }
    }
  }
}

TaskScript* LevelSelection::Entry(int level) {
  // Lets BuyLevel and PlayLevel find their entry even before the board has first been refreshed.
  if (LevelButtons.empty()) RebuildEntries();
  if (level < 1 || level > static_cast<int>(LevelButtons.size())) return nullptr;
  const int p = level - 1;
  engine::SceneObject* o = LevelButtons[p].get();
  return o ? o->GetComponent<TaskScript>() : nullptr;
}

bool LevelSelection::ValidLevel(int level, const char* what) {
  if (level >= 1 && level <= SaveData::kTaskCount && Entry(level)) return true;
  engine::LogWarning(std::string(what) + ": there is no mission " + std::to_string(level) +
                     " on the board; ignored");
  return false;
}

void LevelSelection::BuyLevel(int level) {
  if (!ValidLevel(level, "BuyLevel")) return;
  TaskScript* entry = Entry(level);
  // Buying mission 4 sets Tasks_Unlock[3]. CheckLockUnlock reads the flag at the entry's own
  // index, so the scene has to give each entry the index of its position for the purchase to show.
  const bool bought = Wallet::Spend(entry->price, [level](SaveData& save) {
    if (level - 1 < static_cast<int>(save.Tasks_Unlock.size())) save.Tasks_Unlock[level - 1] = true;
  });
  if (bought) {
    entry->CheckLockUnlock();
  } else {
    Helper::ShowMessage(LowCash.get(), "Low Cash", engine::Color{1, 0, 0, 1}, 1.0f);
  }
}

void LevelSelection::PlayLevel(int level) {
  engine::Log("in play level");
  if (!ValidLevel(level, "PlayLevel")) return;
  TaskScript* entry = Entry(level);
  // The button is disabled first because WritePlayLabel derives its word from interactable.
  if (engine::ui::Button* play = entry->Play_Btn.get()) {
    play->SetInteractable(false);
    WritePlayLabel(play);
  }
  // Without an AdLink the mission is chosen all the same.
  if (AdLink* ads = AdLink::Get()) {
    if (ads->RemoteFlag("Task_Accepted_AdActive")) ads->ShowAd(AdLink::AdType::INTERSTITIAL);
    ads->CustomEvent("Task_Accepted_" + std::to_string(level));
  }
  GameManager_Utility& session = GameManager_Utility::Instance();
  session.CurrentLevel = level;
  session.GameState = GamePhase::OnMission;
  session.incar = false;
  session.fromlevel = true;
  bool gear_missing = false;
  // Missing gear does not block the choice; it only changes the message.
  for (int g : entry->NeededGear()) gear_missing = gear_missing || !Gear::Usable(g);
  Helper::ShowMessage(LowCash.get(), ChosenText(level, gear_missing), engine::Color{0.45f, 0.9f, 0.5f, 1},
                      kChosenMessageSeconds);
}

void LevelSelection::BackBtn() {
  AdLink::Flow("level_selection_to_player_selection", "level_selection_to_player_selection", "completed");
}

void LevelSelection::PlayClick() {
  if (auto* click = ButtonClick.get()) click->Play();
}
