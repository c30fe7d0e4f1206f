// One frame of the lock-pick minigame, beside its floor measured in the same run: the same
// gameplay scene stepped with the minigame closed and the walking player hidden, as it is
// while the minigame is open. The minigame is open at the walking player
// with the keys cycling through pressure against a wrong limit (turn, squeak, force timer and
// force breaks) and swinging the pick (move sound), so it never opens and never ends.
// Reported: microseconds per frame of each, their ratio and the minigame's own share.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>

#include "app/game_app.h"
#include "bench/headless_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/platform/application.h"
#include "engine/scene_file/loader.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_manager.h"
#include "ui_toolkit/shared_random.h"

namespace {

constexpr float kStep = 1 / 60.0f;
constexpr int kBlock = 240;  // frames per timed block: four key phases of 60 frames

struct Scene {
  std::unique_ptr<engine::Engine> engine;
  LockManager* manager = nullptr;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* player = nullptr;
  bool ok = false;

  Scene() {
    engine = bench::LoadHeadlessScene("Sablewick");
    if (!engine) return;
    engine::SceneObject* rig = engine->Find("/LockPickManager");
    canvas = engine->Find("/LockPick_Canvas");
    player = engine->Find("/Player");
    manager = rig ? rig->GetComponent<LockManager>() : nullptr;
    engine->Step(kStep);
    if (engine::SceneObject* welcome = engine->Find("/UI/Welcome")) welcome->SetActive(false);
    ok = manager && canvas && player;
    if (ok) player->SetActive(false);
  }

  void Open() {
    SharedRandom::Seed(2026);  // the easy sweet spot lies near -47; the pick stays near +30
    manager->OpenAt(player);
  }
  void Close() {
    manager->scene_object()->SetActive(false);
    canvas->SetActive(false);
  }

  // One block of frames; with the minigame open the keys go W, D, W, A for 60 frames each.
  double Block(bool keys) {
    engine::input::Input& in = engine::input::GetInput();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) {
      if (keys && i % 60 == 0) {
        const int phase = i / 60;
        in.InjectKey("W", phase == 0 || phase == 2);
        in.InjectKey("D", phase == 1);
        in.InjectKey("A", phase == 3);
      }
      engine->Step(kStep);
    }
    if (keys) {
      in.InjectKey("W", false);
      in.InjectKey("A", false);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Blocks of the closed scene (the floor) and of the open minigame, alternating so both see
// the same machine load.
void LockGameFrame(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ok) {
    state.SkipWithError("the gameplay scene or its lock-pick rig did not load");
    return;
  }
  double floor_us = 0, lock_us = 0;
  int blocks = 0;
  for (auto _ : state) {
    floor_us += s.Block(false);
    s.Open();
    lock_us += s.Block(true);
    s.Close();
    ++blocks;
  }
  const double frames = static_cast<double>(blocks) * kBlock;
  state.counters["floor_us"] = floor_us / frames;
  state.counters["lockgame_us"] = lock_us / frames;
  state.counters["ratio"] = lock_us / floor_us;
  state.counters["own_us"] = (lock_us - floor_us) / frames;
  state.counters["running"] = s.manager->isRunning ? 1 : 0;  // must stay 1: the lock never opened
}

// The lock's rules alone: a pressure step and a pick move, against an empty loop as floor.
void LockRulesStep(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ok) {
    state.SkipWithError("the gameplay scene or its lock-pick rig did not load");
    return;
  }
  s.Open();
  Lock* lock = s.manager->gameLock.get();
  for (auto _ : state) {
    lock->RotateLock();
    s.manager->MovePin(true);
    s.manager->MovePin(false);
    benchmark::DoNotOptimize(lock->currentAngle);
  }
  s.Close();
}

BENCHMARK(LockGameFrame)->Iterations(20)->UseRealTime();
BENCHMARK(LockRulesStep);

}  // namespace

BENCHMARK_MAIN();
