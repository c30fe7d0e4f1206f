// The benchmarks' common start: an engine with every game type registered, the shipped content
// and a scratch data folder, with scene `name` loaded headless. Null when the scene does not load.
#pragma once

#include <stdlib.h>

#include <memory>

#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/scene_file/loader.h"

namespace bench {

inline std::unique_ptr<engine::Engine> LoadHeadlessScene(const char* name) {
  engine::SetLogEcho(false);
  char tmpl[] = "/tmp/sablewick-bench-XXXXXX";
  engine::platform::SetPersistentDataPath(mkdtemp(tmpl));
  auto engine = std::make_unique<engine::Engine>();
  app::RegisterAllTypes();
  engine::scene_file::InstallLoaders(*engine, engine::platform::ContentPath());
  if (!engine->LoadSceneNow(name)) return nullptr;
  return engine;
}

}  // namespace bench
