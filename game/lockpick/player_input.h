// Turns the minigame's keys into lock actions each fixed step of game time (60 a second)
// while input is enabled, so the pick swings and the lock turns alike at any frame rate: W (or the
// pad's A button or right trigger) applies pressure, A and D (or the pad's left and right,
// or the left stick) swing the pick. On-screen keys press the same names as virtual keys.
#pragma once

#include "engine/core/behaviour.h"

class LockManager;

class PlayerInput : public engine::Behaviour {
  SW_COMPONENT(PlayerInput)

  engine::Ref<LockManager> gameManager;
  bool isInputEnabled = false;
  bool isForcing = false;

  void FixedUpdate() override;

  template <class V>
  void Fields(V& v) {
    v("gameManager", gameManager);
  }

 private:
  bool pressure_held_ = false;  // at the last step that input was read
};
