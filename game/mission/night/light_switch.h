// A light switch on a wall: aimed at and used (the Use key or its HUD button) it turns a room's
// lamps on or off. A lamp that is off neither lights the room nor glows: its Light components are
// disabled and its bulb shapes stop being emissive.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class LightSwitch : public engine::Behaviour {
  SW_COMPONENT(LightSwitch)

  std::vector<engine::Ref<engine::SceneObject>> lights;  // the lamps it works
  bool on = true;

  void Start() override;

  // ---- operations
  void Toggle();
  void SetOn(bool value);

  template <class V>
  void Fields(V& v) {
    v("lights", lights);
    v("on", on);
  }

 private:
  void Apply();
};
