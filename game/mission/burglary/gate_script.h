// A gate's state (on the gate's parent object; the collider is a child tagged "Gate"):
// open, opened by the crowbar, or by lock picking. Its chain carries a disabled Breaker that
// shatters the chain when the crowbar enables it.
#pragma once

#include "engine/core/behaviour.h"

class GateScript : public engine::Behaviour {
  SW_COMPONENT(GateScript)

  engine::Ref<engine::SceneObject> GateChain;
  bool _IsOpen = false;
  bool _CrowBarOpen = false;
  bool _LockPickOpen = false;

  // 0 open, 1 crowbar, 2 lock pick; any other value changes nothing.
  void setOpenState(int val);
  // Enables the chain's Breaker and opens the gate; without a chain nothing changes.
  void BreakChain();

  template <class V>
  void Fields(V& v) {
    v("GateChain", GateChain);
    v("_IsOpen", _IsOpen);
    v("_CrowBarOpen", _CrowBarOpen);
    v("_LockPickOpen", _LockPickOpen);
  }
};

// Placed disabled on a breakable object; on its first frame after being enabled it shatters
// its own object into falling pieces.
class Breaker : public engine::Behaviour {
  SW_COMPONENT(Breaker)

  void Start() override;

  template <class V>
  void Fields(V&) {}
};
