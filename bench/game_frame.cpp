// The headless gameplay frame: the shipped gameplay scene with physics and game logic and
// no drawing, the player standing idle in the hideout. Goal: at most 25 µs a frame.
// The empty engine frame is measured beside it as the floor of the frame machinery, and
// Bullet's own step of the same bodies (the same scene, its world stepped by Bullet alone:
// no syncing of transforms, no game logic) as the floor of the frame's physics. Goal: the
// gameplay frame at most 1.3 times Bullet's step; the RATIO line gives it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include "app/game_app.h"
#include "bench/headless_scene.h"
#include "bench/ratio_report.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_module.h"
#include "engine/platform/application.h"
#include "engine/scene_file/loader.h"

namespace {

struct HeadlessGame {
  std::unique_ptr<engine::Engine> engine;
  bool ok = false;

  HeadlessGame() {
    engine = bench::LoadHeadlessScene("Sablewick");
    if (!engine) return;
    for (int i = 0; i < 120; ++i) engine->Step(1 / 60.0f);  // start-up done, bodies at rest
    ok = true;
  }
};

void BM_HeadlessGameFrame(benchmark::State& state) {
  HeadlessGame game;
  if (!game.ok) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  for (auto _ : state) game.engine->Step(1 / 60.0f);
}
BENCHMARK(BM_HeadlessGameFrame)->Unit(benchmark::kMicrosecond);

void BM_BulletStepOfTheSameBodies(benchmark::State& state) {
  HeadlessGame game;
  if (!game.ok) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  engine::physics::PhysicsWorld& world = game.engine->Module<engine::physics::PhysicsModule>().world();
  for (auto _ : state) world.StepBulletOnly();
}
BENCHMARK(BM_BulletStepOfTheSameBodies)->Unit(benchmark::kMicrosecond);

void BM_EmptyEngineFrame(benchmark::State& state) {
  engine::SetLogEcho(false);
  engine::Engine e;
  for (auto _ : state) e.Step(1 / 60.0f);
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_HeadlessGameFrame", "BM_BulletStepOfTheSameBodies", 1.3}});
}
