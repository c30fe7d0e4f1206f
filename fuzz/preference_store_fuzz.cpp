// The preference store's reader on any text: no crash or sanitizer report, and an accepted
// store written and read back writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::SetLogEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A path that never exists: the stores start empty and nothing is written.
  engine::platform::PreferenceStore store("/nonexistent/sw-fuzz/prefs.json");
  std::string reason;
  if (!store.FromJson(text, &reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  const std::string written = store.ToJson();
  engine::platform::PreferenceStore again("/nonexistent/sw-fuzz/prefs.json");
  if (!again.FromJson(written, &reason)) std::abort();
  if (again.ToJson() != written) std::abort();
  return 0;
}
