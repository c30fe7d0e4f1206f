// Generated clips: the recipes a program registered, made into clips on demand.
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace {

struct Recipe {
  std::string name;
  ClipRecipe make;
  bool loops;
};

// Built on first use, so a registration made during static initialisation works in any order.
std::vector<Recipe>& Recipes() {
  static std::vector<Recipe> recipes;
  return recipes;
}

// Kept beside the recipes so that GeneratedClipNames can return a reference instead of building a
// list.
std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}

// The pointer leads into the vector, so a later registration that grows it may leave the pointer
// dangling.
const Recipe* FindRecipe(std::string_view name) {
  for (const Recipe& r : Recipes())
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace

void RegisterGeneratedClip(std::string_view name, ClipRecipe make, bool loops) {
  if (name.empty() || !make) {
    LogError("Audio: a generated sound needs a name and a recipe");
    return;
  }
  for (Recipe& r : Recipes())
    if (r.name == name) {
      // Registering a known name replaces its recipe in place, so the name is listed once and
      // keeps its position.
      r.make = make;
      r.loops = loops;
      return;
    }
  Recipes().push_back({std::string(name), make, loops});
  Names().emplace_back(name);
}

const std::vector<std::string>& GeneratedClipNames() { return Names(); }

bool IsLoopingClipName(std::string_view name) {
  const Recipe* r = FindRecipe(name);
  return r && r->loops;
}

AudioClip GenerateClip(std::string_view name, int sample_rate) {
  const Recipe* r = FindRecipe(name);
  if (!r) {
    LogError("Audio: no generated sound named \"" + std::string(name) + "\"");
    return {};
  }
  // Rates below hearing quality are allowed: a clip made for no device only needs its length.
  if (sample_rate < kSilentSampleRate || sample_rate > 192000) {
    LogWarning("Audio: sample rate " + std::to_string(sample_rate) + " out of range, using " +
               std::to_string(kDefaultSampleRate));
    sample_rate = kDefaultSampleRate;
  }
  // Recipe and clip must get the same rate, after any replacement above; otherwise pitch and
  // length would be off.
  return AudioClip(r->name, r->make(sample_rate), sample_rate);
}

}  // namespace engine::audio
