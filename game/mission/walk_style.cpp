/*
 * Start records the walker's speed and the eyes' height; each Update picks a pace from the buttons
 * and derives both afresh from those records, so factors don't compound.
 */
#include "game/mission/walk_style.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input_module.h"
#include "engine/physics/first_person_controller.h"

namespace {
float Sane(float v, float lo, float hi, float fallback) {
  // Checked first because clamp would let NaN through; infinities also take the fallback.
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

void WalkStyle::Start() {
  if (auto* w = walker.get()) base_speed_ = w->walkSpeed;
  if (engine::SceneObject* e = eyes.get()) base_eye_y_ = e->transform.local_position.y;
}

void WalkStyle::Update() {
  engine::physics::FirstPersonController* w = walker.get();
  if (!w || base_speed_ < 0) return;
  const engine::input::Input& in = engine::input::GetInput();
  // Crouch wins when both buttons are held.
  pace_ = in.GetButton("Crouch") ? Pace::Crouch : in.GetButton("Sprint") ? Pace::Sprint : Pace::Walk;
  const float factor = pace_ == Pace::Crouch   ? Sane(crouchFactor, 0.1f, 1, 0.5f)
                       : pace_ == Pace::Sprint ? Sane(sprintFactor, 1, 3, 1.6f)
                                               : 1.0f;
  w->SetWalkSpeed(base_speed_ * factor);
  if (engine::SceneObject* e = eyes.get()) {
    const float target = pace_ == Pace::Crouch ? Sane(crouchDrop, 0, 1.2f, 0.6f) : 0.0f;
    // Full drop over blend time: 0.6 m in 0.15 s gives 4 m/s, and the 1e-3 minimum avoids dividing
    // by zero.
    const float rate = Sane(crouchDrop, 0, 1.2f, 0.6f) / std::max(Sane(eyeBlendSeconds, 0, 2, 0.15f), 1e-3f);
    const float step = rate * engine::GetTime().delta_time;
    drop_ = drop_ < target ? std::min(target, drop_ + step) : std::max(target, drop_ - step);
    e->transform.local_position.y = base_eye_y_ - drop_;
  }
}
