// The game's own frame at 1280x720 with the whole town in view (the gameplay scene, seen from
// above the hideout down the main road), beside the floor of the renderer in the same run:
// clearing and presenting an empty frame of the same size.
// Needs a display: run under `xvfb-run -a -s "-screen 0 1280x720x24"`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/windowed_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_module.h"
#include "engine/render/camera.h"
#include "engine/render/scene_renderer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Game : bench::WindowedScene {
  bool ok = false;

  Game() {
    if (!Open("Sablewick", kWidth, kHeight)) return;
    // A camera over the hideout looking up the road: every house, tree and lamp in view.
    engine::SceneObject* view = engine->active_scene().CreateRoot("BenchView");
    view->transform.local_position = {0, 45, -45};
    view->transform.local_rotation = engine::Quat::Euler({22, 0, 0});
    auto* cam = view->AddComponent<engine::render::Camera>();
    cam->depth = 50;
    cam->farClip = 500;
    engine->Step(1 / 60.0f);  // the controller starts and shows the first-start welcome panel
    // The welcome panel would cover the view; the HUD and minimap stay.
    if (engine::SceneObject* welcome = engine->Find("/UI/Welcome")) welcome->SetActive(false);
    ok = true;
  }
  void Draw() {
    engine->Module<engine::render::SceneRenderer>().RenderFrame(kWidth, kHeight);
    PaintUi();
    window.Swap();
  }
};

Game& TheGame() {
  static Game game;
  return game;
}

void EmptyFrame(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) {
    g.renderer->BeginFrame(kWidth, kHeight, {0.56f, 0.74f, 0.92f, 1});
    g.renderer->EndFrame();
    g.window.Swap();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void TownFrame(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) {
    g.engine->Step(1 / 60.0f);
    g.Draw();
  }
  const auto& stats = g.engine->Module<engine::render::SceneRenderer>().last_stats();
  state.counters["shapes"] = stats.shapes;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The two halves of TownFrame: the engine's frame without drawing, and the drawing alone.
void TownStepOnly(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) g.engine->Step(1 / 60.0f);
}

void TownDrawOnly(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) g.Draw();
}

void PhysicsStepWithAimRay(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  auto& physics = g.engine->Module<engine::physics::PhysicsModule>();
  for (auto _ : state) {
    physics.world().StepFixed();
    benchmark::DoNotOptimize(physics.Raycast({-15, 1.6f, 0}, {1, 0, 0}, 2.5f));
  }
}

BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);
BENCHMARK(TownFrame)->UseRealTime()->MinTime(2);
BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);
BENCHMARK(TownStepOnly)->MinTime(1);
BENCHMARK(TownDrawOnly)->UseRealTime()->MinTime(2);
BENCHMARK(PhysicsStepWithAimRay)->MinTime(1);

}  // namespace

BENCHMARK_MAIN();
