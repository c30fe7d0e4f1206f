#include "game/mission/burglary/ray_cast_detector.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"
#include "engine/physics/physics_module.h"
#include "engine/render/camera.h"
#include "engine/tween/designer_tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/mission/burglary/gas_range.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/burglary/item_id.h"
#include "game/mission/game_controller.h"
#include "game/mission/night/light_switch.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/settings_link.h"

using engine::Ref;
using engine::SceneObject;

engine::Ref<RayCastDetector> RayCastDetector::Instance;

namespace {
void SetActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* p = o.get()) p->SetActive(active);
}

// A tool's button shows whenever its target is aimed at; while the tool's gear is missing,
// the button's "Needs" line says what to buy (the press itself is refused with the same text).
void OfferTool(const Ref<SceneObject>& button, int gear) {
  SceneObject* b = button.get();
  if (!b) return;
  b->SetActive(true);
  SceneObject* needs = b->FindChild("Needs");
  if (!needs) return;
  const bool usable = Gear::Usable(gear);
  needs->SetActive(!usable);
  if (usable) return;
  SceneObject* text = needs->FindChild("Text");
  if (auto* label = text ? text->GetComponent<engine::ui::TextLabel>() : nullptr) {
    const std::string text = Gear::MissingText(gear);
    if (label->text != text) label->SetText(text);
  }
}

bool Shown(const Ref<SceneObject>& o) {
  const SceneObject* p = o.get();
  return p && p->active_in_hierarchy();
}

}  // namespace

void RayCastDetector::OnCreate() {
  if (!Instance) Instance = Ref<RayCastDetector>(this);
  // The tool buttons' shortcuts (picking and the door use "Interact": E, pad A, a click while
  // captured).
  SettingsLink::ApplyStoredBindings();
}

void RayCastDetector::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void RayCastDetector::Update() {
  engine::render::Camera* camera = cam.get();
  engine::physics::PhysicsModule* physics = engine::physics::CurrentPhysics();
  if (!camera || !physics) return;
  engine::Vec2 screen{1280, 720};
  if (auto* ui = engine::ui::UiSystem::Current()) screen = ui->screen_size();
  const int w = static_cast<int>(screen.x);
  const int h = static_cast<int>(screen.y);
  const engine::render::Ray ray =
      camera->ScreenPointToRay({static_cast<float>(w / 2), static_cast<float>(h / 2)}, screen);
  // One ray serves both the hand and the gas: the hand's hit is the gas ray's first hit when
  // that lies within reach.
  static_assert(GasRange::kLongestAim >= kReach);
  const auto far_hit = physics->Raycast(ray.origin, ray.direction, GasRange::kLongestAim, CollidingLayer);
  SceneObject* object = far_hit && far_hit->distance <= kReach ? far_hit->scene_object : nullptr;
  // The gas carries farther than a hand reaches: a resident aimed at within its gas range.
  SceneObject* root = scene_object();
  while (root->parent()) root = root->parent();
  const uint32_t blocking = ~(CollidingLayer | (1u << (static_cast<uint32_t>(root->layer) & 31u)));
  gas_target_ =
      engine::Ref<GasRange>(GasRange::Aimed(*physics, ray.origin, ray.direction, far_hit, blocking));
  const bool gas_offered = GameManager_Utility::Instance().GameState == GamePhase::OnMission && gas_target_;

  SetActive(SwitchBtn, object && object->GetComponent<LightSwitch>());
  if (!object) {
    SetPlaceButtonsLive(false);
    aimed_.reset();
    if (auto* aim = Aim.get())
      aim->SetColor(gas_offered ? engine::Color{0, 1, 0, 1} : engine::Color{1, 1, 1, 1});
    if (GameController* gc = GameController::Instance.get()) {
      SetActive(gc->PickItemBtn, false);
      SetActive(gc->HouseDoorBtn, false);
      SetActive(gc->LockPickBtn, false);
      SetActive(gc->CrowBarBtn, false);
      if (gas_offered)
        OfferTool(gc->GasBtn, Gear::kSleepingGas);
      else
        SetActive(gc->GasBtn, false);
      SetLive(gc->PickItemBtn, true);
      SetLive(gc->HouseDoorBtn, true);
    }
    return;
  }
  // (A hit never hides the gas button, so it is offered before the hit's own buttons.)
  if (GameController* gc = GameController::Instance.get(); gc && gas_offered)
    OfferTool(gc->GasBtn, Gear::kSleepingGas);
  if (auto* aim = Aim.get()) aim->SetColor(engine::Color{0, 1, 0, 1});
  const bool changed = aimed_.get() != object;
  aimed_ = Ref<SceneObject>(object);
  // Written when the aim moves to another object, not on every frame of a steady aim.
  if (changed) engine::LogError("Tag to Detect is: " + TagToDetect);
  SetPlaceButtonsLive(OnHit(*object, changed) || Shown(SwitchBtn));
}

void RayCastDetector::SetPlaceButtonsLive(bool aimed_live) {
  bool taken = aimed_live;
  for (const Ref<SceneObject>& button : PlaceButtons) {
    const bool shown = Shown(button);
    SetLive(button, shown && !taken);
    taken = taken || shown;
  }
}

// E uses the door, the item and the light switch alike, and a door or item button stays shown
// after the aim moves on to a wall. Only the button for what is aimed at now takes a press; one
// left over from an earlier aim is dimmed, so a single press never uses two things.
void RayCastDetector::SetLive(const Ref<SceneObject>& o, bool live) {
  engine::ui::Button* button = ButtonOf(o.get());
  if (button && button->interactable != live) button->SetInteractable(live);
}

engine::ui::Button* RayCastDetector::ButtonOf(SceneObject* object) {
  if (!object) return nullptr;
  for (auto& [owner, button] : buttons_) {
    if (owner != object) continue;
    // A destroyed button (or a new object at the same address) is looked up again.
    engine::ui::Button* b = button.get();
    if (b && b->scene_object() == object) return b;
    b = object->GetComponent<engine::ui::Button>();
    button = engine::Ref<engine::ui::Button>(b);
    return b;
  }
  engine::ui::Button* b = object->GetComponent<engine::ui::Button>();
  if (b) buttons_.emplace_back(object, engine::Ref<engine::ui::Button>(b));
  return b;
}

void RayCastDetector::UseSwitch() {
  SceneObject* object = aimed_.get();
  LightSwitch* light_switch = object ? object->GetComponent<LightSwitch>() : nullptr;
  if (!light_switch) {
    engine::LogWarning("UseSwitch: no light switch is aimed at");
    return;
  }
  light_switch->Toggle();
}

bool RayCastDetector::OnHit(SceneObject& hit, bool changed) {
  GameController* gc = GameController::Instance.get();
  if (!gc) return false;
  bool door_aimed = false;
  bool item_aimed = false;
  if (hit.tag == "Door") {
    door_aimed = true;
    SetActive(gc->HouseDoorBtn, true);
    gc->HouseDoor = Ref<engine::tween::DesignerTween>(hit.GetComponent<engine::tween::DesignerTween>());
  }
  GameManager_Utility& session = GameManager_Utility::Instance();
  if (session.GameState != GamePhase::OnMission) {
    SetLive(gc->HouseDoorBtn, door_aimed);
    SetLive(gc->PickItemBtn, false);
    return door_aimed && Shown(gc->HouseDoorBtn);
  }

  if (session.CanSteal && hit.tag == "CanSteal") {
    ItemID* item = hit.GetComponent<ItemID>();
    if (!item) {
      if (changed) engine::LogWarning("Stealable object " + hit.name + " has no ItemID; it cannot be picked");
    } else if (item->CanSteal) {
      item_aimed = true;
      SetActive(gc->PickItemBtn, true);
      gc->StealObject = Ref<SceneObject>(&hit);
    }
  }
  if (hit.tag == "Gate") {
    GateScript* gate = hit.parent() ? hit.parent()->GetComponent<GateScript>() : nullptr;
    if (!gate) {
      if (changed)
        engine::LogWarning("Gate " + hit.name + " has no GateScript on its parent; nothing to open");
    } else if (gate->_IsOpen) {
      door_aimed = true;
      SetActive(gc->HouseDoorBtn, true);
      SetActive(gc->CrowBarBtn, false);
      SetActive(gc->LockPickBtn, false);
      gc->HouseDoor = Ref<engine::tween::DesignerTween>(hit.GetComponent<engine::tween::DesignerTween>());
    } else if (gate->_CrowBarOpen) {
      OfferTool(gc->CrowBarBtn, Gear::kCrowbar);
    } else if (gate->_LockPickOpen) {
      OfferTool(gc->LockPickBtn, Gear::kLockPicks);
      gc->HouseGate = Ref<SceneObject>(&hit);
    }
  }
  // A sleeping resident has nothing left to gas.
  if (hit.tag == "Boss") {
    const GasRange* gas = GasRange::Of(&hit);
    if (!gas || !gas->asleep()) OfferTool(gc->GasBtn, Gear::kSleepingGas);
  }
  SetLive(gc->HouseDoorBtn, door_aimed);
  SetLive(gc->PickItemBtn, item_aimed);
  return (door_aimed && Shown(gc->HouseDoorBtn)) || (item_aimed && Shown(gc->PickItemBtn));
}
