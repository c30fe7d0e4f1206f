// MissionDebug: placing the walking player beside an object of the running scene.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/first_person_controller.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"

void MissionDebug::PlaceNear(std::string path) {
  GameController* gc = GameController::Instance.get();
  engine::Engine* e = engine::Engine::Current();
  engine::SceneObject* player = gc ? gc->FPS_Player.get() : nullptr;
  auto* fps = player ? player->GetComponent<engine::physics::FirstPersonController>() : nullptr;
  // A null fps covers a missing controller, player or component in one test, and short-circuiting
  // keeps player from being read when it is null.
  if (!fps || !player->active_in_hierarchy()) {
    engine::LogWarning("PlaceNear: no walking player to place");
    return;
  }
  // Only a path that begins with a slash is looked up. The empty test has to precede front().
  engine::SceneObject* target = e && !path.empty() && path.front() == '/' ? e->Find(path) : nullptr;
  if (!target) {
    engine::LogWarning("PlaceNear: no object at the given path");
    return;
  }
  const engine::Vec3 at = target->transform.position();
  // The offset follows the world's z axis, however the target is turned: a target at z 10 puts the
  // player at z 13.5, looking back along -z.
  fps->Teleport(at + engine::Vec3{0, 0, 3.5f}, engine::Quat::Euler({0, 180, 0}));
  engine::Log("Debug: player placed near " + target->name);
}
