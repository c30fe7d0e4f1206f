// The night town at 1280x720 as a driver sees it (the driving camera behind the car at the
// hideout, looking up the lit street) with every light on: street lamps, lit windows and room
// lamps, the car's headlights and tail lights and the flashlight. Beside it, in the same run:
// the empty-frame floor (clearing and presenting), the same view with every light off, and with
// only the point lights or only the spot lights, so the cost of each kind can be read off.
// Needs a display: run under `xvfb-run -a -s "-screen 0 1280x720x24"`, with LP_NUM_THREADS=2
// for a two-core machine. `--screenshot=FILE` first writes the every-light frame as a PNG, to
// compare the look before and after a change to the lighting.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/canvas2d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window.h"
#include "engine/scene_file/loader.h"
#include "engine/ui/ui_system.h"
#include "game/mission/night_look.h"
#include "game/state/game_manager_utility.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void Walk(engine::SceneObject* o, const std::function<void(engine::SceneObject*)>& f) {
  f(o);
  for (const auto& c : o->children()) Walk(c.get(), f);
}

struct Night {
  engine::render::Window window;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::render::GlRenderer> renderer;
  std::unique_ptr<engine::render::GlCanvas2D> canvas;
  std::vector<engine::render::Light*> lights;
  bool ok = false;

  Night() {
    engine::SetLogEcho(false);
    char tmpl[] = "/tmp/sablewick-bench-XXXXXX";
    engine::platform::SetPersistentDataPath(mkdtemp(tmpl));
    engine::render::WindowOptions wo;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.vsync = false;
    if (!window.Open(wo)) return;
    engine = std::make_unique<engine::Engine>();
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(*engine, engine::platform::ContentPath());
    if (!engine->LoadSceneNow("Sablewick")) return;
    renderer = engine::render::GlRenderer::Create();
    canvas = engine::render::GlCanvas2D::Create(window, {});
    if (!renderer || !canvas) return;
    engine->Module<engine::render::SceneRenderer>().Attach(renderer.get());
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
  ~Night() {
    if (engine) engine->Module<engine::render::SceneRenderer>().Attach(nullptr);
    canvas.reset();
    renderer.reset();
    engine.reset();
    window.Close();
  }
  // Switches the lights of the chosen kinds on and the others off.
  void Only(bool points, bool spots) {
    for (auto* l : lights) l->SetEnabled(l->kind == engine::render::LightKind::Point ? points : spots);
  }
  void Frame(const std::string& screenshot = {}) {
    engine->Step(1 / 60.0f);
    engine->Module<engine::render::SceneRenderer>().RenderFrame(kWidth, kHeight);
    canvas->NewFrame();
    engine::render::PaintUi(*engine::ui::UiSystem::Current(), *canvas, 0);
    canvas->Render();
    if (!screenshot.empty()) renderer->SavePng(screenshot);
    window.Swap();
  }
};

Night& TheNight() {
  static Night night;
  return night;
}

void EmptyFrame(benchmark::State& state) {
  Night& n = TheNight();
  if (!n.ok) {
    state.SkipWithError("no window, the scene did not load, or it holds no lights");
    return;
  }
  for (auto _ : state) {
    n.renderer->BeginFrame(kWidth, kHeight, {0.05f, 0.07f, 0.14f, 1});
    n.renderer->EndFrame();
    n.window.Swap();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// arg 0: no lights, 1: point lights only, 2: spot lights only, 3: every light.
void NightTownFrame(benchmark::State& state) {
  Night& n = TheNight();
  if (!n.ok) {
    state.SkipWithError("no window, the scene did not load, or it holds no lights");
    return;
  }
  const int mode = static_cast<int>(state.range(0));
  n.Only(mode == 1 || mode == 3, mode == 2 || mode == 3);
  for (auto _ : state) n.Frame();
  auto& sr = n.engine->Module<engine::render::SceneRenderer>();
  state.counters["shapes"] = sr.last_stats().shapes;
  if (engine::render::Camera* cam = sr.MainCamera())
    state.counters["lights_used"] = static_cast<double>(sr.PickLights(cam->transform().position()).size());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  n.Only(true, true);
}

BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Arg(3)->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Arg(0)->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Arg(1)->UseRealTime()->MinTime(2);
BENCHMARK(NightTownFrame)->Arg(2)->UseRealTime()->MinTime(2);
BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
      Night& n = TheNight();
      if (!n.ok) return 1;
      n.Only(true, true);
      for (int f = 0; f < 3; ++f) n.Frame();
      n.Frame(argv[i] + 13);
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
