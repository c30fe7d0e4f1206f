// Mission controller: the burglary tools (flashlight, door, sleeping gas, crowbar, lock
// picking), stealable items, and being heard or caught. The gas and crowbar completions are
// delayed calls by name so the end sequence's cancel-all drops them. A tool works only with
// its gear (Gear::Usable); without it the press says what to buy and changes nothing. A can
// of gas is used up when the gassing takes effect, a lock pick for each pick that breaks.
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fx/highlight_outline.h"
#include "engine/tween/designer_tween.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/burglary/item_id.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_signals.h"
#include "game/mission/walk_style.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/progress.h"
#include "game/state/room_links.h"
#include "game/state/save_data.h"

using engine::Ref;
using engine::SceneObject;
using engine::tween::DesignerTween;

namespace {
// Time from UseGas to DisableGas. The FPS canvas is hidden for the whole of it.
constexpr float kGasSeconds = 5.0f;
constexpr float kCrowBarSeconds = 0.25f;

// An empty reference is skipped, so callers can pass objects that a scene may leave unset.
void SetActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* p = o.get()) p->SetActive(active);
}

// A hand animation: its object shown or hidden, and played when shown.
void ShowHand(const Ref<DesignerTween>& hand, bool show) {
  DesignerTween* tween = hand.get();
  if (!tween || !tween->scene_object()) return;
  // The object is activated before Play so that the animation starts on an active object. Hiding
  // only deactivates the object and makes no call on the tween.
  tween->scene_object()->SetActive(show);
  if (show) tween->Play();
}

// The walking player stands still while both hands spray the gas (the on-foot controls are
// hidden meanwhile), so a player who pressed it from outside a catch zone is not walked into one.
void HoldWalker(const Ref<SceneObject>& player, bool held) {
  if (SceneObject* p = player.get())
    if (WalkStyle* style = p->GetComponent<WalkStyle>()) style->SetHeld(held);
}

GateScript* GateOf(SceneObject* gate) { return gate ? gate->GetComponent<GateScript>() : nullptr; }

// The ItemIDs of the children of `group`, in order.
template <class F>
void ForEachItem(SceneObject* group, F&& fn) {
  if (!group) return;
  for (auto& child : group->children())
    if (ItemID* item = child->GetComponent<ItemID>()) fn(*item);
}

// The black market on `screen` (the catalogue of loot names): its first live component that is one.
const LootMarket* CatalogueOn(SceneObject* screen) {
  if (!screen) return nullptr;
  for (const auto& c : screen->components())
    if (c->alive())
      if (auto* market = dynamic_cast<const LootMarket*>(c.get())) return market;
  return nullptr;
}
}  // namespace

void GameController::OnOffLight() {
  SceneObject* light = FlashLight.get();
  if (!light) {
    engine::LogWarning("OnOffLight: no FlashLight object is set");
    return;
  }
  // Flips the effective state: a light set active under an inactive parent reads as off here and
  // receives SetActive(true).
  light->SetActive(!light->active_in_hierarchy());
}

void GameController::EnableGasBtn() { SetActive(GasBtn, true); }

void GameController::OpenHouseDoor() {
  if (DesignerTween* door = HouseDoor.get()) door->Play();
}

bool GameController::HasGear(int gear) {
  if (Gear::Usable(gear)) return true;
  const std::string missing = Gear::MissingText(gear);
  engine::Log("Tool refused: " + missing);
  ShowMessage(missing);
  return false;
}

void GameController::UseGas() {
  // Once caught the job is over: a press during the loss's delay sprays nothing (and spends no can).
  if (GameManager_Utility::Instance().IsLost()) {
    engine::Log("UseGas: the mission is lost; the gas is kept");
    return;
  }
  if (!HasGear(Gear::kSleepingGas)) return;
  MissionFeed::ToolUsed().Raise("sleeping gas");
  ShowHand(HandGasAnim, true);
  CancelInvoke("DisableGas");
  Invoke("DisableGas", kGasSeconds);
  SetActive(FPS_Canvas, false);
  HoldWalker(FPS_Player, true);
}

void GameController::DisableGas() {
  // The can is used up once the gassing takes effect (a second press only restarts it).
  Gear::UseOne(Gear::kSleepingGas);
  ShowHand(HandGasAnim, false);
  SetActive(FPS_Canvas, true);
  // Used: the button goes, and a sleeping resident still aimed at offers no second can.
  SetActive(GasBtn, false);
  HoldWalker(FPS_Player, false);
  TaskComplete();
  DelightPerson();
  ActivateStealObjects();
}

void GameController::DelightPerson() {
  const Level_Data* R = CurrentLevelData();
  if (!R) return;
  MissionSignals::Gassed().Raise();
  for (const auto& person : R->PersonObject) {
    SceneObject* p = person.get();
    if (!p) continue;
    std::vector<engine::fx::HighlightOutline*> outlines;
    p->GetComponentsInChildren(outlines, true);
    for (auto* outline : outlines) outline->SetEnabled(false);
  }
}

void GameController::UseCrowBar() {
  if (!HasGear(Gear::kCrowbar)) return;
  MissionFeed::ToolUsed().Raise("crowbar");
  ShowHand(HandCrowBarAnim, true);
  CancelInvoke("BreakGateChain");
  Invoke("BreakGateChain", kCrowBarSeconds);
}

void GameController::BreakGateChain() {
  ShowHand(HandCrowBarAnim, false);
  // _Gate is the level's first gate as stored by ActivateGate, which therefore has to run before
  // the crowbar is used.
  if (GateScript* gate = GateOf(_Gate.get()))
    gate->BreakChain();
  else
    engine::LogWarning("BreakGateChain: the level's gate has no GateScript; no chain to break");
  ActivateStealObjects();
}

// Puts the level's opening method onto its gates. Either gate may be missing, and both receive the
// same state since it comes from the level record.
void GameController::ActivateGate() {
  const Level_Data* R = CurrentLevelData();
  if (!R) {
    engine::LogWarning("ActivateGate: no level is running");
    return;
  }
  auto choose = [&R](SceneObject* gate_object) {
    GateScript* gate = GateOf(gate_object);
    if (!gate) {
      if (gate_object) engine::LogWarning("ActivateGate: " + gate_object->name + " has no GateScript");
      return;
    }
    // The first match wins: open goes before crowbaropen, and that before lockpickopen. A level
    // with both tools set gets state 1, and one with no flag set leaves the gate as the scene made
    // it.
    if (R->open)
      gate->setOpenState(0);
    else if (R->crowbaropen)
      gate->setOpenState(1);
    else if (R->lockpickopen)
      gate->setOpenState(2);
  };
  if (SceneObject* first = R->GateObject.get()) {
    // Kept for BreakGateChain; the second gate below is given its state but is not remembered.
    _Gate = Ref<SceneObject>(first);
    choose(first);
  }
  if (SceneObject* second = R->GateObject2.get()) choose(second);
}

void GameController::UseLockPicking() {
  if (!HasGear(Gear::kLockPicks)) return;
  MissionFeed::ToolUsed().Raise("lock picks");
  // The lock game is played with the picks the player carries; each one broken there is gone.
  LockPicks::HandOver(Gear::Units(Gear::kLockPicks));
  DisableFps();
  SetActive(Game_Elements.HudPanel, false);
  EnableLockPick();
}

void GameController::EnableLockPick() {
  SceneObject* manager = LockPickManager.get();
  if (manager) {
    // The manager is moved to the player's position and rotation before it is activated below, so
    // it does not first appear at its old place. Without a player it stays where it is.
    if (SceneObject* player = FPS_Player.get())
      manager->transform.SetPositionAndRotation(player->transform.position(), player->transform.rotation());
  } else {
    engine::LogWarning("EnableLockPick: no LockPickManager is set");
  }
  SetActive(LockPickManager, true);
  SetActive(LockPick_Canvas, true);
}

void GameController::DisableLockPick() {
  SetActive(LockPickManager, false);
  SetActive(LockPick_Canvas, false);
}

void GameController::UnlockLockPinGate() {
  LockPicks::Ended();
  DisableLockPick();
  EnableFps();
  SetActive(Game_Elements.HudPanel, true);
  SceneObject* gate = HouseGate.get();
  if (GateScript* script = gate && gate->parent() ? gate->parent()->GetComponent<GateScript>() : nullptr)
    script->setOpenState(0);
  const Level_Data* R = CurrentLevelData();
  if (R && !R->UsingSlepingGas) ActivateStealObjects();
}

void GameController::ActivateStealObjects() {
  const Level_Data* R = CurrentLevelData();
  if (!R || !R->StealObject) return;
  stealObjects = R->StealObject;
  // Two flags are involved: this one covers the session, while SetToSteal sets the one on each
  // item. EnableStealing and DisableStealing change only the session's.
  GameManager_Utility::Instance().CanSteal = true;
  ForEachItem(stealObjects.get(), [](ItemID& item) { item.SetToSteal(); });
  if (R->usingMultisteal && R->StealObjectOther) {
    stealObjects = R->StealObjectOther;
    ForEachItem(stealObjects.get(), [](ItemID& item) { item.SetToSteal(); });
  }
}

void GameController::DeactivateStealObjects() {
  const Level_Data* R = CurrentLevelData();
  if (!R || !R->StealObject) return;
  GameManager_Utility::Instance().CanSteal = false;
  ForEachItem(stealObjects.get(), [](ItemID& item) { item.SetToNormal(); });
}

void GameController::EnableStealing() { GameManager_Utility::Instance().CanSteal = true; }

void GameController::DisableStealing() { GameManager_Utility::Instance().CanSteal = false; }

void GameController::PickStealObject() {
  SceneObject* object = StealObject.get();
  // Already picked (a key press and a click in the same frame) or gone: nothing to count.
  if (!object || !object->active_self()) return;
  ItemID* item = object->GetComponent<ItemID>();
  if (!item) {
    engine::LogWarning("PickStealObject: " + object->name + " has no ItemID; it is not taken");
    return;
  }
  object->SetActive(false);
  GameManager_Utility& session = GameManager_Utility::Instance();
  session.ItemList.push_back(PickedItem{item->ID});
  session.TempItemList.push_back(PickedItem{item->ID});
  if (DesignerTween* hand = HandAnim.get()) hand->Play();
  // Shown before the objective counts, so a message of the level's own (the win's) replaces it.
  ShowMessage(TakenText(item->ID));
  TaskComplete();
}

std::string GameController::TakenText(int id) const {
  // The level's pieces: those of its steal groups; taken ones are hidden.
  int total = 0;
  int taken = 0;
  auto count = [&](SceneObject* group) {
    ForEachItem(group, [&](ItemID& it) {
      ++total;
      if (!it.scene_object()->active_self()) ++taken;
    });
  };
  if (const Level_Data* R = CurrentLevelData()) {
    count(R->StealObject.get());
    if (R->usingMultisteal && R->StealObjectOther.get() != R->StealObject.get())
      count(R->StealObjectOther.get());
  }
  std::string name;
  if (const LootMarket* market = CatalogueOn(LootScreenObj.get())) name = market->LootName(id);
  if (name.empty()) name = "Item";
  return name + " taken: " + std::to_string(taken) + " of " + std::to_string(total);
}

void GameController::CheckQuiteShoes() {
  if (Progress::EnsureLoaded().FootSoundMute) return;
  if (!GameManager_Utility::Instance().IsLost()) MissionSignals::Lost().Raise(LossCause::AlarmMat);
  DisableAudio();
  SetActive(SFX_Elements.HouseAlarm, true);
  GameManager_Utility::Instance().GameLoose(0);
}

void GameController::GetCaughtByPerson() {
  const Level_Data* R = CurrentLevelData();
  SceneObject* person = R && !R->PersonObject.empty() ? R->PersonObject.front().get() : nullptr;
  if (!person) {
    // Once the level is lost the loss below says so; one line per call is enough.
    if (R && !GameManager_Utility::Instance().IsLost())
      engine::LogWarning("GetCaughtByPerson: the level has no resident to play the catch");
  } else if (DesignerTween* tween = person->GetComponent<DesignerTween>()) {
    tween->Play();
  }
  if (!GameManager_Utility::Instance().IsLost()) MissionSignals::Lost().Raise(LossCause::Resident);
  DisableAudio();
  SetActive(SFX_Elements.HouseAlarm, true);
  GameManager_Utility::Instance().GameLoose(1);
}
