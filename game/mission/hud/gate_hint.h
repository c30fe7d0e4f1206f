// Says what opens a closed gate while the player aims at it: a gate reads as a wall otherwise.
// Each frame it looks at what the aim (the RayCastDetector) last hit; when that is a gate
// (tagged "Gate") whose GateScript keeps it shut, the box shows the designer's text for how it
// opens (chained, locked, or nothing the player has); any other aim hides the box.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
}
class GateScript;

class GateHint : public engine::Behaviour {
  SW_COMPONENT(GateHint)

  engine::Ref<engine::SceneObject> box;  // shown while a closed gate is aimed at
  engine::Ref<engine::ui::TextLabel> label;
  std::string chainedText = "Chained: needs a crowbar";
  std::string lockedText = "Locked: needs lock picks";
  std::string shutText = "Closed: nothing opens it now";  // a gate that no tool opens

  void Update() override;

  // The text for this gate's state; empty while it is open.
  const std::string* TextFor(const GateScript& gate) const;

  template <class V>
  void Fields(V& v) {
    v("box", box);
    v("label", label);
    v("chainedText", chainedText);
    v("lockedText", lockedText);
    v("shutText", shutText);
  }
};
