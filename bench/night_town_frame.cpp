// The night town at 1280x720 as a driver sees it (the driving camera behind the car at the
// hideout, looking up the lit street) with every light on: street lamps, lit windows and room
// lamps, the car's headlights and tail lights and the flashlight. Beside it, in the same run:
// the empty-frame floor (clearing and presenting), the same view with every light off, and with
// only the point lights or only the spot lights, so the cost of each kind can be read off.
// Each every-light frame runs at render scales 1, 0.75 and 0.5 (the scene drawn smaller and
// stretched, the UI at full size) and with the dynamic scale ("auto", aiming at 60 fps); every
// frame reports `vs_empty`, its time over the empty frame's from the same run.
// Needs a display: run under `xvfb-run -a -s "-screen 0 1280x720x24"`, with LP_NUM_THREADS=2
// for a two-core machine. `--screenshot=FILE` first writes the every-light frame as a PNG, to
// compare the look before and after a change to the lighting; `--scale=S` before it sets its
// render scale.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/windowed_scene.h"
#include "engine/core/engine.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/scene_renderer.h"
#include "game/menus/game_settings.h"
#include "game/mission/night/night_look.h"
#include "game/state/game_manager_utility.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void Walk(engine::SceneObject* o, const std::function<void(engine::SceneObject*)>& f) {
  f(o);
  for (const auto& c : o->children()) Walk(c.get(), f);
}

struct Night : bench::WindowedScene {
  std::vector<engine::render::Light*> lights;
  bool ok = false;

  Night() {
    if (!Open("Sablewick", kWidth, kHeight)) return;
    engine->Step(1 / 60.0f);
    if (engine::SceneObject* welcome = engine->Find("/UI/Welcome")) welcome->SetActive(false);
    // A mission night: the dark look at once, the driver's view, headlights and flashlight on.
    GameManager_Utility::Instance().GameState = GamePhase::OnMission;
    for (const char* path : {"/Car/DriveCamera", "/Car/HeadLamps", "/Player/Eyes/FlashLight", "/UI/Drive"})
      if (engine::SceneObject* o = engine->Find(path)) o->SetActive(true);
    // At the wheel the walking HUD is away, as in the game (its help line would sit under the
    // driving one).
    if (engine::SceneObject* hud = engine->Find("/UI/Hud")) hud->SetActive(false);
    if (engine::SceneObject* l = engine->Find("/World/Lighting"))
      if (auto* look = l->GetComponent<NightLook>()) look->Snap();
    engine->Step(1 / 60.0f);
    for (const auto& root : engine->active_scene().roots())
      Walk(root.get(), [&](engine::SceneObject* o) {
        for (const auto& c : o->components())
          if (auto* light = dynamic_cast<engine::render::Light*>(c.get())) lights.push_back(light);
      });
    ok = !lights.empty();
  }
  // Switches the lights of the chosen kinds on and the others off.
  void Only(bool points, bool spots) {
    for (auto* l : lights) l->SetEnabled(l->kind == engine::render::LightKind::Point ? points : spots);
  }
  // One frame; with `controller` its work (without the swap) is timed and fed to it.
  void Frame(const std::string& screenshot = {}, engine::render::DynamicResolution* controller = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    if (controller) renderer->SetRenderScale(controller->scale());
    engine->Step(1 / 60.0f);
    engine->Module<engine::render::SceneRenderer>().RenderFrame(kWidth, kHeight);
    PaintUi();
    if (!screenshot.empty()) renderer->SavePng(screenshot);
    if (controller) {
      renderer->Finish();
      controller->Update(
          std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    window.Swap();
  }
};

Night& TheNight() {
  static Night night;
  return night;
}

double g_empty_seconds = 0;  // one empty frame, from this run

// CPU seconds of the whole process so far, the rasteriser's threads included: on a busy machine
// this moves much less than the wall clock.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The timed loop's wall and process CPU time, taken from construction to Report.
struct FrameClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double cpu_start = ProcessCpuSeconds();
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double CpuSeconds() const { return ProcessCpuSeconds() - cpu_start; }
};

void ReportFrame(benchmark::State& state, double seconds, double cpu_seconds) {
  const double per_frame =
      seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ms"] = per_frame * 1e3;
  state.counters["cpu_ms"] =
      cpu_seconds * 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  if (g_empty_seconds > 0) state.counters["vs_empty"] = per_frame / g_empty_seconds;
}

void EmptyFrame(benchmark::State& state) {
  Night& n = TheNight();
  if (!n.ok) {
    state.SkipWithError("no window, the scene did not load, or it holds no lights");
    return;
  }
  n.renderer->SetRenderScale(1);
  const FrameClock clock;
  for (auto _ : state) {
    n.renderer->BeginFrame(kWidth, kHeight, {0.05f, 0.07f, 0.14f, 1});
    n.renderer->EndFrame();
    n.window.Swap();
  }
  const double seconds = clock.Seconds(), cpu_seconds = clock.CpuSeconds();
  // The last run is the measured one (the ones before only pick the iteration count).
  if (state.iterations() > 0) g_empty_seconds = seconds / static_cast<double>(state.iterations());
  ReportFrame(state, seconds, cpu_seconds);
}

// arg 0: no lights, 1: point lights only, 2: spot lights only, 3: every light; arg 1: the render
// scale in percent.
void NightTownFrame(benchmark::State& state) {
  Night& n = TheNight();
  if (!n.ok) {
    state.SkipWithError("no window, the scene did not load, or it holds no lights");
    return;
  }
  const int mode = static_cast<int>(state.range(0));
  n.Only(mode == 1 || mode == 3, mode == 2 || mode == 3);
  n.renderer->SetRenderScale(static_cast<float>(state.range(1)) / 100.0f);
  const FrameClock clock;
  for (auto _ : state) n.Frame();
  const double seconds = clock.Seconds(), cpu_seconds = clock.CpuSeconds();
  auto& sr = n.engine->Module<engine::render::SceneRenderer>();
  state.counters["shapes"] = sr.last_stats().shapes;
  if (engine::render::Camera* cam = sr.MainCamera())
    state.counters["lights_used"] = static_cast<double>(sr.PickLights(cam->transform().position()).size());
  ReportFrame(state, seconds, cpu_seconds);
  n.renderer->SetRenderScale(1);
  n.Only(true, true);
}

// Every light on, with the dynamic scale the window uses for "RenderScale" "auto" (kMinRenderScale..1, aiming
// at 60 fps). `scale` is the mean scale over the timed frames, `final_scale` where it settled.
void NightTownFrameAuto(benchmark::State& state) {
  Night& n = TheNight();
  if (!n.ok) {
    state.SkipWithError("no window, the scene did not load, or it holds no lights");
    return;
  }
  n.Only(true, true);
  engine::render::DynamicResolution controller({GameSettings::kMinRenderScale, 1.0f});
  // Settle first, as a player's game has by the time it is measured.
  for (int i = 0; i < 120; ++i) n.Frame({}, &controller);
  double scale_sum = 0;
  const FrameClock clock;
  for (auto _ : state) {
    scale_sum += controller.scale();
    n.Frame({}, &controller);
  }
  const double seconds = clock.Seconds(), cpu_seconds = clock.CpuSeconds();
  ReportFrame(state, seconds, cpu_seconds);
  state.counters["scale"] =
      scale_sum / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["final_scale"] = controller.scale();
  n.renderer->SetRenderScale(1);
}

BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Args({3, 100})->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Args({3, 75})->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Args({3, 50})->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Args({3, 25})->Args({0, 50})->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrameAuto)->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Args({0, 100})->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Args({1, 100})->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Args({2, 100})->UseRealTime()->MinTime(2);
BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scale=", 8) == 0) {
      // The render scale of the screenshot that follows (1 by default).
      TheNight();
      if (TheNight().renderer) TheNight().renderer->SetRenderScale(std::strtof(argv[i] + 8, nullptr));
    } else if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
      Night& n = TheNight();
      if (!n.ok) return 1;
      n.Only(true, true);
      for (int f = 0; f < 3; ++f) n.Frame();
      n.Frame(argv[i] + 13);
      n.renderer->SetRenderScale(1);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_argc, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
