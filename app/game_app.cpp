#include "app/game_app.h"

#include <cstdio>
#include <system_error>
#include <thread>

#include "app/frontend.h"
#include "app/script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "engine/platform/service_clock.h"
#include "engine/scene_file/loader.h"
#include "game/state/save_load.h"
#include "services/device_facts.h"

namespace app {
namespace {

const std::vector<std::string> kBuildScenes = {"Privacy", "SplashScreen", "Splash",
                                               "Home",    "GamePlay",     "Sablewick"};

std::string FirstScene(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  for (const std::string& s : kBuildScenes)
    if (engine::platform::FileExists(engine::platform::ContentPath() + "/scenes/" + s + ".json")) return s;
  return kBuildScenes.back();
}

// Runs `work` on a helper thread when one can be started: the work only gives a head start to
// something the main thread would otherwise do itself later.
std::jthread OnTheSide(void (*work)()) {
  try {
    return std::jthread(work);
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace

void SetProgramFacts() {
  engine::platform::ApplicationInfo info;
  info.product_name = "Sablewick";
  info.identifier = "com.sablewick.game";
  info.data_folder = "sablewick";
  engine::platform::SetApplication(info);
}

int RunGame(const Options& options) {
  SetProgramFacts();
  // The save's digest is set up while the first scene loads; it is ready before the first frame.
  std::jthread prepare_hashing = OnTheSide(&SaveLoad::PrepareHashing);
  if (!options.log_file.empty() && !engine::SetLogFile(options.log_file)) {
    std::fprintf(stderr, "sablewick: cannot write the log file %s\n", options.log_file.c_str());
    return kUsageError;
  }
  if (!options.data_dir.empty()) {
    engine::platform::FileError err;
    if (!engine::platform::MakeDirectories(options.data_dir, &err)) {
      std::fprintf(stderr, "sablewick: cannot use the data folder %s: %s\n", options.data_dir.c_str(),
                   err.reason.c_str());
      return kUsageError;
    }
    engine::platform::SetPersistentDataPath(options.data_dir);
  }
  if (!options.content_dir.empty()) engine::platform::SetContentPath(options.content_dir);

  // A first start's save left for the end of a frame is written on any way out, after the engine.
  struct WritePendingSaveOnExit {
    ~WritePendingSaveOnExit() { SaveLoad::WritePendingSave(); }
  } write_pending_save_on_exit;
  std::unique_ptr<engine::Clock> clock;
  if (!options.headless) clock = std::make_unique<engine::SystemClock>();
  // The engine outlives the front end, which unhooks itself from it on the way out.
  engine::Engine engine(std::move(clock));
  std::unique_ptr<Frontend> frontend = options.headless ? MakeHeadlessFrontend() : MakeWindowFrontend();
  RegisterAllTypes();
  engine::scene_file::InstallLoaders(engine, engine::platform::ContentPath());
  engine.SetBuildScenes(kBuildScenes);
  // Headless runs count frames; the service stand-ins follow the same clock, so a run answers
  // the same way at the same frames whatever the machine's speed (service_clock.h).
  if (options.headless) engine::platform::FollowProgramClock(engine.RealTime());
  engine.AddPhaseHook(engine::Phase::Dispatch, [&engine] {
    engine::platform::AdvanceServiceClock(engine.RealTime());
    engine::platform::Dispatcher().RunPending();
  });
  // The platform's low-memory warning: the system's available memory, looked at every 5 s.
  engine.AddPhaseHook(engine::Phase::Dispatch, [&engine, next = 0.0]() mutable {
    if (engine.RealTime() < next) return;
    next = engine.RealTime() + 5.0;
    services::PollMemory(services::ReadAvailableMemoryMb());
  });

  std::string error;
  if (!frontend->Open(engine, options, &error)) {
    std::fprintf(stderr, "sablewick: %s\n", error.c_str());
    return kNoDisplay;
  }

  ScriptRunner script(engine);
  frontend->AddScriptActions(script);
  if (!options.script.empty() && !script.Load(options.script, &error)) {
    std::fprintf(stderr, "sablewick: %s\n", error.c_str());
    return kScriptFailed;
  }

  // The window may still be coming up on a helper thread while the first scene loads here.
  const std::string scene = FirstScene(options);
  const bool loaded = engine.LoadSceneNow(scene, &error);
  std::string window_error;
  if (!frontend->Ready(&window_error)) {
    std::fprintf(stderr, "sablewick: %s\n", window_error.c_str());
    return kNoDisplay;
  }
  if (!loaded) {
    std::fprintf(stderr, "sablewick: cannot start scene %s: %s\n", scene.c_str(), error.c_str());
    return kRuntimeError;
  }
  if (prepare_hashing.joinable()) prepare_hashing.join();

  long frame = 0;
  while (options.frames < 0 || frame < options.frames) {
    if (!frontend->BeginFrame()) break;
    if (!options.script.empty()) {
      script.Tick();
      if (script.failed()) break;
      if (script.quit_requested()) break;
      if (script.finished() && frontend->EndsWithScript()) break;
    } else if (options.frames < 0 && frontend->EndsWithScript()) {
      // A headless run with neither frames nor a script would never end.
      if (frame >= 60 * 60) break;
    }
    engine.Step(frontend->FrameDelta());
    ++frame;
    if (engine.quit_requested()) break;
  }

  int code = kOk;
  if (script.failed()) {
    std::fprintf(stderr, "sablewick: %s\n", script.error().c_str());
    code = kScriptFailed;
  }
  if (!options.screenshot.empty() && !frontend->Screenshot(options.screenshot, &error)) {
    std::fprintf(stderr, "sablewick: %s\n", error.c_str());
    if (code == kOk) code = kRuntimeError;
  }
  return code;
}

}  // namespace app
