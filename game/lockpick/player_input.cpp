/*
 * Samples the held keys and pad axes once per fixed step and turns them into calls on the
 * LockManager and its Lock, with pressure taking precedence over swinging the pick.
 */
#include "game/lockpick/player_input.h"

#include "engine/input/input_module.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_manager.h"

void PlayerInput::FixedUpdate() {
  if (!isInputEnabled) return;
  LockManager* manager = gameManager.get();
  if (!manager) return;
  const engine::input::Input& in = engine::input::GetInput();
  using engine::input::GamepadAxis;
  const float stick = in.GamepadAxisValue(GamepadAxis::LeftX);
  const bool pressure =
      in.Held("W") || in.Held("PadA") || in.GamepadAxisValue(GamepadAxis::RightTrigger) > 0.5f;
  const bool left = in.Held("A") || in.Held("PadLeft") || stick < -0.5f;
  const bool right = in.Held("D") || in.Held("PadRight") || stick > 0.5f;

  if (pressure) {
    isForcing = true;
    if (Lock* lock = manager->gameLock.get()) lock->RotateLock();
  } else if (pressure_held_) {
    // Runs once, on the first step after pressure is let go, because pressure_held_ still holds
    // the previous step's state.
    isForcing = false;
    manager->ReleasePressure();
  }
  pressure_held_ = pressure;

  // Input is tested again because the calls above may have led to it being switched off.
  if (isForcing || !isInputEnabled) return;
  if (left)  // A wins when both are held
    manager->MovePin(false);
  else if (right)
    manager->MovePin(true);
}
