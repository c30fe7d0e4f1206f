/*
 * Turns the crouch and sprint buttons into a walking speed and an eye height. Start records the
 * walker's speed and the eyes' height as baselines and hooks ChoosePace in before the walker reads
 * its controls. Update calls ChoosePace again as a fallback, then blends the crouch drop and adds
 * the bob to the eye height. Both are applied to the stored baselines, so changes do not build up
 * from frame to frame.
 */
#include "game/mission/walk_style.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input_module.h"
#include "engine/physics/character.h"
#include "engine/physics/first_person_controller.h"

namespace {
// Clamping alone would let NaN through, so non-finite settings take the fallback; finite ones move
// to the nearest limit.
float Sane(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

// The eyes rise and fall once per step (bobStride metres) while the player walks on the ground, and settle
// when it stops; nothing moves with head bob off.
float WalkStyle::Bob(const engine::physics::FirstPersonController& w, float dt) {
  const engine::physics::Character* body = w.character();
  float speed = 0;
  if (body && body->grounded()) {
    const engine::Vec3 v = body->velocity();
    speed = std::sqrt(v.x * v.x + v.z * v.z);
  }
  const float height = headBob ? Sane(bobHeight, 0, 0.2f, 0.035f) : 0.0f;
  if (speed > 0.3f && height > 0) {
    // The phase is a fraction of one stride: 2 m/s for 0.1 s over 0.8 m adds 0.25, which lifts the
    // eyes from level to full height.
    bob_phase_ = std::fmod(bob_phase_ + speed * dt / Sane(bobStride, 0.2f, 5, 0.8f), 1.0f);
    bob_ = height * std::sin(bob_phase_ * 6.2831853f);
  } else {
    // Offsets under 0.1 mm snap to zero, which also resets the phase so the next walk starts from
    // eye level.
    bob_ = std::fabs(bob_) < 1e-4f ? 0.0f : bob_ * std::exp(-10.0f * dt);  // settles alike at any frame rate
    if (bob_ == 0) bob_phase_ = 0;
  }
  return bob_;
}

void WalkStyle::ApplyToScenes(const WalkChoices& choices) {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  std::vector<WalkStyle*> styles;
  for (engine::Scene* scene : {&e->active_scene(), &e->persistent_scene()})
    for (auto& root : scene->roots()) root->GetComponentsInChildren(styles, true);
  for (WalkStyle* w : styles) {
    w->crouchToggle = choices.crouchToggle;
    w->sprintToggle = choices.sprintToggle;
    w->headBob = choices.headBob;
  }
}

void WalkStyle::Start() {
  if (auto* w = walker.get()) {
    base_speed_ = w->walkSpeed;
    w->beforeControls = [self = engine::Ref<WalkStyle>(this)] {
      if (WalkStyle* style = self.get(); style && style->IsActiveAndEnabled()) style->ChoosePace();
    };
  }
  if (engine::SceneObject* e = eyes.get()) base_eye_y_ = e->transform.local_position.y;
}

void WalkStyle::OnDestroy() {
  if (auto* w = walker.get()) w->beforeControls = nullptr;
}

void WalkStyle::ChoosePace() {
  engine::physics::FirstPersonController* w = walker.get();
  const uint64_t frame = engine::GetTime().frame_count;
  // A second run in the same frame would see the same button press and flip a toggle back. A
  // negative base speed means Start found no walker.
  if (!w || base_speed_ < 0 || pace_frame_ == frame) return;
  pace_frame_ = frame;
  const engine::input::Input& in = engine::input::GetInput();
  if (crouchToggle) {
    if (in.GetButtonDown("Crouch")) crouch_on_ = !crouch_on_;
  } else {
    crouch_on_ = in.GetButton("Crouch");
  }
  if (sprintToggle) {
    if (in.GetButtonDown("Sprint")) sprint_on_ = !sprint_on_;
    if (crouch_on_) sprint_on_ = false;  // crouching ends a toggled sprint
  } else {
    sprint_on_ = in.GetButton("Sprint");
  }
  pace_ = crouch_on_ ? Pace::Crouch : sprint_on_ ? Pace::Sprint : Pace::Walk;
  const float factor = pace_ == Pace::Crouch   ? Sane(crouchFactor, 0.1f, 1, 0.5f)
                       : pace_ == Pace::Sprint ? Sane(sprintFactor, 1, 3, 1.6f)
                                               : 1.0f;
  // Being held only zeroes the speed; the pace still follows the buttons, so crouching still
  // lowers the eyes.
  w->SetWalkSpeed(held_ ? 0.0f : base_speed_ * factor);
}

void WalkStyle::Update() {
  ChoosePace();  // when the walker did not read its controls this frame (no body in the world)
  engine::physics::FirstPersonController* w = walker.get();
  if (!w || base_speed_ < 0) return;
  if (engine::SceneObject* e = eyes.get()) {
    const float target = pace_ == Pace::Crouch ? Sane(crouchDrop, 0, 1.2f, 0.6f) : 0.0f;
    // Sized so a full drop takes eyeBlendSeconds: 0.6 m over 0.15 s is 4 m/s. The lower bound
    // prevents division by zero.
    const float rate = Sane(crouchDrop, 0, 1.2f, 0.6f) / std::max(Sane(eyeBlendSeconds, 0, 2, 0.15f), 1e-3f);
    const float step = rate * engine::GetTime().delta_time;
    drop_ = drop_ < target ? std::min(target, drop_ + step) : std::max(target, drop_ - step);
    engine::Vec3 eye = e->transform.local_position;
    eye.y = base_eye_y_ - drop_ + Bob(*w, engine::GetTime().delta_time);
    e->transform.SetLocalPosition(eye);
  }
}
