// The aim of a burglary, once per frame, in the biggest house (the white one at the end of
// the road, with the most loot, a resident and two alarm mats live): the detector's whole
// step (camera ray, ray cast against the aim layers, the buttons it shows) while looking at
// an item, and while looking at empty floor. The floor beside them is the bare ray cast of
// the same ray, so the ratio shows what the detector adds to the physics query.
// Headless; the goal for the aim step is under 20 microseconds.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_app.h"
#include "bench/headless_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/first_person_controller.h"
#include "engine/physics/physics_module.h"
#include "engine/platform/application.h"
#include "engine/render/camera.h"
#include "engine/scene_file/loader.h"
#include "game/mission/burglary/ray_cast_detector.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"

namespace {

struct House {
  std::unique_ptr<engine::Engine> engine;
  engine::physics::FirstPersonController* player = nullptr;
  RayCastDetector* aim = nullptr;
  bool ok = false;

  House() {
    engine = bench::LoadHeadlessScene("Sablewick");
    if (!engine) return;
    engine->Step(1 / 60.0f);
    engine::SceneObject* debug = engine->Find("/Debug");
    if (!debug || !debug->GetComponent<MissionDebug>()) return;
    debug->GetComponent<MissionDebug>()->ChooseLevel(6);
    player = engine->FindComponent<engine::physics::FirstPersonController>();
    aim = RayCastDetector::Instance.get();
    ok = player && aim;
  }
  // Stands inside the house and looks at `target`.
  bool LookAt(const char* target) {
    engine::SceneObject* o = engine->Find(target);
    if (!o) return false;
    player->Teleport({-20.5f, 0.1f, 218}, engine::Quat{});
    engine->Step(1 / 60.0f);
    player->LookAtObject(o);
    engine->Step(1 / 60.0f);
    return true;
  }
};

House& TheHouse() {
  static House house;
  return house;
}

void BareRayCast(benchmark::State& state) {
  House& h = TheHouse();
  if (!h.ok || !h.LookAt("/Levels/L6/Loot/Item2")) {
    state.SkipWithError("the scene or level 6 did not start");
    return;
  }
  auto* cam = h.aim->cam.get();
  auto& physics = h.engine->Module<engine::physics::PhysicsModule>();
  for (auto _ : state) {
    const engine::render::Ray ray = cam->ScreenPointToRay({640, 360}, {1280, 720});
    benchmark::DoNotOptimize(
        physics.Raycast(ray.origin, ray.direction, RayCastDetector::kReach, h.aim->CollidingLayer));
  }
}

void AimStep(benchmark::State& state, const char* target, bool want_hit) {
  House& h = TheHouse();
  if (!h.ok || !h.LookAt(target)) {
    state.SkipWithError("the scene or level 6 did not start");
    return;
  }
  h.aim->Update();
  if ((h.aim->aimed() != nullptr) != want_hit) {
    state.SkipWithError(want_hit ? "the aim does not reach the item" : "the aim hits something");
    return;
  }
  for (auto _ : state) h.aim->Update();
}

void AimAtItem(benchmark::State& state) { AimStep(state, "/Levels/L6/Loot/Item2", true); }
void AimAtFloor(benchmark::State& state) { AimStep(state, "/World/Houses/House6/Floor", false); }

}  // namespace

BENCHMARK(BareRayCast);
BENCHMARK(AimAtItem);
BENCHMARK(AimAtFloor);
BENCHMARK_MAIN();
