#include "game/mission/hud/gas_hint.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_module.h"
#include "engine/ui/graphic.h"
#include "game/mission/burglary/gas_range.h"
#include "game/mission/burglary/ray_cast_detector.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"

using engine::SceneObject;

std::string GasHint::Format(const std::string& pattern, float distance, float range) {
  auto metres = [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", std::isfinite(v) ? v : 0.0f);
    return std::string(buf);
  };
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 3, "{d}") == 0) {
      out += metres(distance);
      i += 2;
    } else if (pattern.compare(i, 3, "{r}") == 0) {
      out += metres(range);
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

void GasHint::Update() {
  const std::string* pattern = nullptr;
  float distance = 0;
  float range = 0;
  GameController* gc = GameController::Instance.get();
  RayCastDetector* aim = RayCastDetector::Instance.get();
  const GameManager_Utility& session = GameManager_Utility::Instance();
  const Level_Data* R = gc ? gc->CurrentLevelData() : nullptr;
  engine::physics::PhysicsModule* physics = engine::physics::CurrentPhysics();
  SceneObject* eyes = aim ? aim->scene_object() : nullptr;
  if (R && physics && eyes && eyes->active_in_hierarchy() && session.GameState == GamePhase::OnMission &&
      !session.IsLost()) {
    const engine::Vec3 eye = eyes->transform.position();
    SceneObject* root = eyes;
    while (root->parent()) root = root->parent();
    // Everything but the player's own body hides a resident (walls, a closed door).
    const uint32_t hiding = ~(1u << (static_cast<uint32_t>(root->layer) & 31u));
    const GasRange* nearest = nullptr;
    float nearest_distance = 0;
    for (const auto& person : R->PersonObject) {
      SceneObject* o = person.get();
      const GasRange* gas = o && o->active_in_hierarchy() ? o->GetComponent<GasRange>() : nullptr;
      if (!gas || gas->asleep()) continue;
      // Too far for any line: no ray is cast for it.
      const float d = gas->FloorDistance(eye);
      if (d > gas->range + showBeyond || (nearest && d >= nearest_distance)) continue;
      // Only a resident the player could see: not one behind a wall or a closed door.
      if (!gas->SeenFrom(*physics, eye, hiding)) continue;
      nearest = gas;
      nearest_distance = d;
    }
    // The resident aimed at within range is the one the gas would take.
    if (const GasRange* aimed = aim->gas_target()) nearest = aimed;
    if (nearest) {
      distance = nearest->FloorDistance(eye);
      range = nearest->range;
      if (aim->gas_target() == nearest)
        pattern = &inRangeText;
      else if (distance <= range)
        pattern = &aimText;
      else if (distance <= range + showBeyond)
        pattern = &farText;
    }
  }
  const bool shown = pattern && !pattern->empty();
  if (shown) {
    // Distances are shown to a tenth, so the label is rewritten only when that changes.
    std::string text = Format(*pattern, distance, range);
    if (text != text_) {
      text_ = std::move(text);
      if (engine::ui::TextLabel* l = label.get()) l->SetText(text_);
    }
  }
  if (SceneObject* b = box.get(); b && b->active_self() != shown) b->SetActive(shown);
}
