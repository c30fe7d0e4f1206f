// An on-screen key: holds the virtual key `key` down while the button on this object is
// pressed, so touch controls drive what reads the keyboard (the lock game's W, A and D).
#pragma once

#include <string>

#include "engine/core/behaviour.h"

class VirtualKeyButton : public engine::Behaviour {
  SW_COMPONENT(VirtualKeyButton)

  std::string key;

  void Update() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("key", key);
  }

 private:
  bool down_ = false;
};
