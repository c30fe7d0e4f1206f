/*
 * Finds a scene's name by searching its EnumNames table; a value not listed there gives an empty
 * string, never null.
 */
#include "game/state/game_phase.h"

const char* ScenesName(Scenes scene) {
  for (auto& [value, name] : engine::scene_file::EnumNames<Scenes>::kNames)
    if (value == scene) return name;
  return "";
}
