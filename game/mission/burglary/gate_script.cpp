/*
 * Keeps the state that says how a gate opens; breaking the chain starts the Breaker and leaves the
 * gate open.
 */
#include "game/mission/burglary/gate_script.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fx/mesh_fracture.h"

void GateScript::setOpenState(int val) {
  switch (val) {
    case 0:
      _IsOpen = true;
      _CrowBarOpen = false;
      _LockPickOpen = false;
      break;
    // Adds its flag without clearing _IsOpen: state 0 followed by 1 leaves both true.
    case 1:
      _CrowBarOpen = true;
      break;
    case 2:
      _LockPickOpen = true;
      break;
    default:
      break;
  }
}

void GateScript::BreakChain() {
  engine::SceneObject* chain = GateChain.get();
  if (!chain) return;
  if (auto* breaker = chain->GetComponent<Breaker>()) {
    breaker->SetEnabled(true);
  } else {
    engine::LogWarning("Gate chain " + chain->name + " has no Breaker; it stays whole");
  }
  // Reached without a Breaker too, so a chain that stays whole does not keep the gate shut.
  _IsOpen = true;
  _CrowBarOpen = false;
  _LockPickOpen = false;
}

void Breaker::Start() { engine::fx::MeshFracture::Instance().Shatter(scene_object()); }
