// The script parser on any text, then a few frames of running it against an empty scene: no
// crash, sanitizer report or hang, and every refusal names the script and a line of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    engine::SetLogEcho(false);
    return new engine::Engine();
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  app::ScriptRunner runner(*engine);
  std::string error;
  if (!runner.LoadText(text, "fuzz.txt", &error)) {
    if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
    return 0;
  }
  for (int frame = 0; frame < 4 && !runner.finished(); ++frame) {
    runner.Tick();
    engine->Step(1 / 60.f);
  }
  if (runner.failed() && runner.error().rfind("fuzz.txt:", 0) != 0) std::abort();
  return 0;
}
