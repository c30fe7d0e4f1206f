// MissionDebug: placing the walking player beside an object of the running scene, or at a spot.
#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/first_person_controller.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"

// Nothing moves unless the game controller exists and its FPS_Player is active in the hierarchy
// with a FirstPersonController on it; each missing link leaves fps null and ends in the same
// warning.
void MissionDebug::PlaceNear(std::string path) {
  GameController* gc = GameController::Instance.get();
  engine::Engine* e = engine::Engine::Current();
  engine::SceneObject* player = gc ? gc->FPS_Player.get() : nullptr;
  auto* fps = player ? player->GetComponent<engine::physics::FirstPersonController>() : nullptr;
  if (!fps || !player->active_in_hierarchy()) {
    engine::LogWarning("PlaceNear: no walking player to place");
    return;
  }
  // Only a path starting with '/' is looked up, so an empty or relative one gets the same warning
  // as an unknown one.
  engine::SceneObject* target = e && !path.empty() && path.front() == '/' ? e->Find(path) : nullptr;
  if (!target) {
    engine::LogWarning("PlaceNear: no object at the given path");
    return;
  }
  const engine::Vec3 at = target->transform.position();
  // The offset is along world z whatever the target's own rotation, and the half turn makes the
  // player look back along -z. A target at z = 10 puts the player at z = 13.5.
  fps->Teleport(at + engine::Vec3{0, 0, 3.5f}, engine::Quat::Euler({0, 180, 0}));
  engine::Log("Debug: player placed near " + target->name);
}

void MissionDebug::PlaceAt(std::string where) {
  GameController* gc = GameController::Instance.get();
  engine::SceneObject* player = gc ? gc->FPS_Player.get() : nullptr;
  auto* fps = player ? player->GetComponent<engine::physics::FirstPersonController>() : nullptr;
  if (!fps || !player->active_in_hierarchy()) {
    engine::LogWarning("PlaceAt: no walking player to place");
    return;
  }
  // Commas become spaces in a copy, so "12,-4" and "12 -4" both read as x = 12, z = -4, while the
  // messages still quote the text as given.
  std::string text = where;
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream in(text);
  float x = 0;
  float z = 0;
  std::string rest;
  // Reading a further word must fail, which turns down "1,2,3". The finite and 1e5 limits keep
  // absurd coordinates away from the teleport.
  if (!(in >> x >> z) || (in >> rest) || !std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 1e5f ||
      std::fabs(z) > 1e5f) {
    engine::LogWarning("PlaceAt: \"" + where.substr(0, 40) + "\" is not two numbers (x z)");
    return;
  }
  fps->Teleport({x, 0.1f, z}, engine::Quat{});
  engine::Log("Debug: player placed at " + where);
}
