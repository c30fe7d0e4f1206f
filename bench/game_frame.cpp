// The headless gameplay frame: the shipped gameplay scene with physics and game logic and
// no drawing, the player standing idle in the hideout. Goal: at most 25 µs a frame.
// The empty engine frame is measured beside it as the floor of the frame machinery.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include "app/game_app.h"
#include "bench/headless_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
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

void BM_EmptyEngineFrame(benchmark::State& state) {
  engine::SetLogEcho(false);
  engine::Engine e;
  for (auto _ : state) e.Step(1 / 60.0f);
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
