/*
 * Runs the gear shop over three parallel lists joined by index: the catalogue, the scene's slots
 * and the saved entries. InIt brings the catalogue in line with the save and repaints; SelectGear
 * changes the current index and repaints, which also binds the buy button to that index. Purchase
 * makes its changes inside the wallet's spend callback and then repaints. The computer hub
 * supplies the gear hint that OnEnable turns into a highlight.
 */
#include "game/hideout/gear_selection.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/hideout/computer_script.h"
#include "game/hideout/hideout_ui.h"
#include "game/hideout/level_selection.h"
#include "game/state/ad_link.h"
#include "game/state/game_manager_utility.h"
#include "game/state/player_data_handler.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

using hideout::SetActive;

namespace {
constexpr float kTintSeconds = 1.0f;
const engine::Color kHighlight{0, 0, 1, 1};
const engine::Color kPlain{1, 1, 1, 1};

void TintTo(engine::ui::Image* image, engine::Color to) {
  auto* tweens = engine::tween::TweenEngine::Current();
  if (!image || !tweens) return;
  // An earlier fade on the same image is removed first, otherwise two tweens would pull its colour
  // towards different targets.
  tweens->KillTweensOf(image);
  tweens->Colour(image, to, kTintSeconds);
}
}  // namespace

// The shortest list sets the limit, so an index below it is valid in all of them: 8 catalogue
// entries, 7 slots and 6 saved entries give 6. Without a loaded save only the first two count,
// giving 7, which is why methods that read saved entries call EnsureLoaded first.
int GearSelection::CommonLength() const {
  const SaveData* save = Progress::IfLoaded();
  size_t n = std::min(GearDetails.size(), Gears.size());
  if (save) n = std::min(n, save->Players.size());
  return static_cast<int>(n);
}

void GearSelection::InIt() {
  CheckSaveDataGears();
  GetPlayerInfo();
}

void GearSelection::CheckSaveDataGears() {
  SaveData& save = Progress::EnsureLoaded();
  PlayerDataHandler().CheckSaveDataPlayers(GearDetails);
  // Counted gear is used up in missions, so the count shown is the saved one, not the
  // catalogue's count of this scene's purchases.
  const size_t common = std::min(GearDetails.size(), save.Players.size());
  // Names must match as well as positions; an entry that differs keeps its catalogue count. A
  // negative saved count is shown as 0.
  for (size_t i = 0; i < common; ++i)
    if (GearDetails[i].hasAmount && GearDetails[i].Name == save.Players[i].Name)
      GearDetails[i].amount = std::max(save.Players[i].Amount, 0);
  const size_t saved = save.Players.size();
  if ((GearDetails.size() != Gears.size() || GearDetails.size() != saved) && !warned_lengths_) {
    // InIt runs on every opening of the computer, so the flag limits this warning to one per shop
    // object.
    warned_lengths_ = true;
    engine::LogWarning("Gear shop: " + std::to_string(GearDetails.size()) + " catalogue entries, " +
                       std::to_string(Gears.size()) + " slots and " + std::to_string(saved) +
                       " saved entries; the shop uses the first " + std::to_string(CommonLength()));
  }
}

// Gives null for an index out of range, an empty slot or a slot without an image; TintTo accepts
// that and does nothing.
engine::ui::Image* GearSelection::SlotImage(int index) const {
  if (index < 0 || index >= static_cast<int>(Gears.size())) return nullptr;
  engine::SceneObject* slot = Gears[index].get();
  return slot ? slot->GetComponent<engine::ui::Image>() : nullptr;
}

void GearSelection::GetPlayerInfo() {
  Progress::EnsureLoaded();
  const int n = CommonLength();
  // The second child of each slot is shown while its gear is locked.
  for (int i = 0; i < n; ++i) SetActive(hideout::Child(Gears[i].get(), 1), GearDetails[i].Locked);
  // With no valid selection the slots are still refreshed, but the detail panel keeps what it
  // showed.
  if (current < 0 || current >= n) return;
  const int c = current;
  const GearValues& gear = GearDetails[c];
  if (auto* img = Selection_UI.Gear_Img.get()) img->SetPicture(gear.Gear_Img);
  hideout::SetText(Selection_UI.PriceTxt.get(), Wallet::Text(gear.CoinsPrice));
  engine::Ref<GearSelection> self(this);
  // The index is captured by value, so a press buys the gear this panel was painted for.
  hideout::BindOnly(Selection_UI.BuyButton.get(), [self, c] {
    if (GearSelection* shop = self.get()) shop->Purchase(c);
  });

  engine::ui::TextLabel* count = Selection_UI.AmountText.get();
  engine::SceneObject* count_panel = count ? count->scene_object()->parent() : nullptr;
  // Unlocked one-time gear shows the acquired mark and loses its price and button. Unlocked
  // counted gear, say with 3 units, keeps both so that more can be bought, and shows 3.
  const bool owned_for_good = !gear.Locked && !gear.hasAmount;
  SetActive(Selection_UI.acquired, owned_for_good);
  SetActive(Selection_UI.PriceTxt, !owned_for_good);
  SetActive(Selection_UI.BuyButton, !owned_for_good);
  SetActive(count_panel, gear.hasAmount);
  if (gear.hasAmount) hideout::SetText(count, std::to_string(gear.amount));
}

void GearSelection::SelectGear(int val) {
  if (val < 0 || val >= CommonLength()) {
    engine::LogWarning("SelectGear: there is no gear " + std::to_string(val) + " in the shop; ignored");
    return;
  }
  current = val;
  GetPlayerInfo();
}

void GearSelection::Purchase(int c) {
  const SaveData& save = Progress::EnsureLoaded();
  if (c < 0 || c >= CommonLength()) return;
  GearValues& gear = GearDetails[c];
  // One-time gear is sold only while both catalogue and save have it locked; if either says
  // unlocked, the sale is refused before any coins are spent. Counted gear passes regardless of
  // its lock.
  if (!gear.hasAmount && (!gear.Locked || !save.Players[c].Lock)) {
    engine::LogWarning("Gear shop: " + gear.Name + " is owned already; not sold again");
    return;
  }
  // One-time gear is owned for good; counted gear gains a unit per purchase.
  const bool bought = Wallet::Spend(gear.CoinsPrice, [&](SaveData&) {
    gear.Locked = false;
    if (gear.hasAmount) gear.amount = Wallet::Add(gear.amount, 1);
    // Counted gear is granted with 1 unit, one-time gear with 0, as only its ownership matters.
    Wallet::GrantGear(c, gear.hasAmount ? 1 : 0);
    DisbaleHighlight();
  });
  if (!bought) return;
  GetPlayerInfo();
  const std::string said = "Bought " + gear.Name + ". Balance: " + Wallet::Text(Wallet::Balance());
  engine::Log("Gear shop: " + said);
  hideout::SetText(Selection_UI.Message.get(), said);
}

void GearSelection::OnEnable() {
  ComputerScript* hub = ComputerScript::Instance.get();
  // Without a pending hint and a known mission entry no slot is tinted.
  if (!hub || !hub->requiregear || !hub->taskObj) return;
  TintTo(SlotImage(hub->taskObj->gearIndex), kHighlight);
}

void GearSelection::DisbaleHighlight() {
  TintTo(SlotImage(current), kPlain);
  if (ComputerScript* hub = ComputerScript::Instance.get()) hub->DisableGearIndicator();
}

void GearSelection::PlayLevel() {
  AdLink::Flow("player_selection_to_level_selection", "player_selection_to_level_selection", "completed");
  GameManager_Utility& session = GameManager_Utility::Instance();
  session.SessionStatus = 1;
  // Hands the index last set by SelectGear on through the session.
  session.CurrentPlayer = current;
}
