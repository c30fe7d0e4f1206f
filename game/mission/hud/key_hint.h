// An on-screen hint that names keys ("Flashlight [F]") written from the player's bindings: the
// label's text comes from a pattern where each action in braces stands for that action's first
// keyboard key ("Flashlight [{Flashlight}]"). While an action in the pattern is unknown (tool
// keys arrive with the mission's ray detector) the label keeps the text the scene gave it.
#pragma once

#include <optional>
#include <string>

#include "engine/core/behaviour.h"

namespace engine::input {
class ActionMap;
}

class KeyHint : public engine::Behaviour {
  SW_COMPONENT(KeyHint)

  std::string pattern;

  void OnEnable() override;
  // Writes the label now.
  void Apply();

  // The pattern with every {Action} replaced, or nothing when an action is unknown or has no
  // keyboard key. Unclosed braces are kept as written.
  static std::optional<std::string> Format(const engine::input::ActionMap& map, const std::string& pattern);

  template <class V>
  void Fields(V& v) {
    v("pattern", pattern);
  }
};
