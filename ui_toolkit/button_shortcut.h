// Lets keyboard and gamepad actions press an on-screen button: when one of the named input
// actions goes down, the button on this object is clicked (if it is shown and interactable).
// So G and the pad's Y work the car door button, E the shop buttons, and so on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"

class ButtonShortcut : public engine::Behaviour {
  SW_COMPONENT(ButtonShortcut)

  std::vector<std::string> actions;  // input action names, e.g. "CarDoor", "Interact"

  void Update() override;

  template <class V>
  void Fields(V& v) {
    v("actions", actions);
  }
};

// Registers the game's UI toolkit components for scene files.
void RegisterToolkitTypes();
