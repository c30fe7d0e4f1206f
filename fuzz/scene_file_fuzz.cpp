// The scene-file loader on any text, with every component type of the program registered and
// the real templates: no crash, sanitizer report or unbounded growth, and a failed load builds
// nothing while a good one builds one root per listed object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene_file/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    engine::SetLogEcho(false);
    app::RegisterAllTypes();
    auto* e = new engine::Engine();
    engine::scene_file::InstallLoaders(*e, SW_CONTENT_DIR);
    return e;
  }();
  (void)engine;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::Scene scene("Fuzz");
  std::string error;
  const bool ok = engine::scene_file::BuildScene(text, "fuzz.json", scene, &error);
  if (!ok && (!scene.roots().empty() || error.empty())) std::abort();
  if (ok) {
    const auto doc = nlohmann::json::parse(text);
    if (scene.roots().size() != doc["objects"].size()) std::abort();
  }
  return 0;
}
