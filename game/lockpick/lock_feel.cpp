/*
 * Adds sound, shake, tint and rumble to a lock game by reading the lock's state each frame,
 * without changing its angles or timers. LateUpdate derives pressure from how far the lock has
 * turned and strain from the force timer, and drives every effect from these two. Start stores the
 * rest positions that the shake is added to and Settle restores, so the targets must be at rest
 * when it runs. The lockfeel functions are plain calculations that also give a usable result for
 * bad numbers.
 */
#include "game/lockpick/lock_feel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"
#include "engine/render/shape.h"
#include "game/lockpick/difficulty.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_manager.h"
#include "game/lockpick/pin.h"

namespace lockfeel {

// Both angles are negative while turning: -30 of -90 gives 0.33. An open angle of 0, above 0 or
// NaN gives 0, which also rules out a division by zero.
float Pressure(float current_angle, float open_angle) {
  if (!(open_angle < 0) || !std::isfinite(current_angle)) return 0;
  return std::clamp(current_angle / open_angle, 0.0f, 1.0f);
}

// With 3 clips, pressure 0.5 gives 1; full pressure would give 3 and is clamped to 2. No clips
// gives -1.
int SqueakIndex(float pressure, int count) {
  if (count <= 0) return -1;
  if (!std::isfinite(pressure)) return 0;
  return std::clamp(static_cast<int>(pressure * count), 0, count - 1);
}

float ShakeAmount(float force_time, float break_time, float start) {
  if (!(break_time > 0) || !std::isfinite(force_time)) return 0;
  // The upper bound of 0.99 keeps the divisor below above zero. With start 0.5 and a break at 2
  // seconds, 1.5 seconds of force is f = 0.75 and a shake of 0.5.
  start = std::clamp(std::isfinite(start) ? start : 0.5f, 0.0f, 0.99f);
  const float f = force_time / break_time;
  return f <= start ? 0.0f : std::min(1.0f, (f - start) / (1 - start));
}

}  // namespace lockfeel

void LockFeel::Start() {
  rest_.clear();
  // An empty target still gets an entry, so rest_ and shakeTargets keep the same indices.
  for (const auto& t : shakeTargets) rest_.push_back(t.get() ? t->transform.local_position : engine::Vec3{});
}

void LockFeel::Tint(float amount) {
  engine::SceneObject* o = shakeTargets.empty() ? nullptr : shakeTargets.front().get();
  auto* shape = o ? o->GetComponent<engine::render::Shape>() : nullptr;
  if (!shape) return;
  // Taken once, before the first tint. Each mix starts from this colour rather than the current
  // one, so tints do not build up and an amount of 0 restores it.
  if (!has_colour_) {
    rest_colour_ = shape->color;
    has_colour_ = true;
  }
  const auto mix = [amount](float a, float b) { return a + (b - a) * amount; };
  shape->color = {mix(rest_colour_.r, strainColour.r), mix(rest_colour_.g, strainColour.g),
                  mix(rest_colour_.b, strainColour.b), rest_colour_.a};
}

void LockFeel::Settle() {
  if (has_colour_) Tint(0);
  for (size_t i = 0; i < shakeTargets.size() && i < rest_.size(); ++i)
    if (engine::SceneObject* o = shakeTargets[i].get()) o->transform.SetLocalPosition(rest_[i]);
  shake_ = 0;
}

void LockFeel::OnDisable() {
  Settle();
  // LateUpdate no longer runs to end the rumble, so it is stopped here.
  if (rumble) engine::input::GetInput().Rumble(0, 0, 0);
  squeak_index_ = -1;
  was_forcing_ = false;
}

void LockFeel::LateUpdate() {
  Lock* l = lock.get();
  if (!l || l->lockTurnAngleLimits.size() < 4) return;
  engine::input::Input& in = engine::input::GetInput();
  const float open = l->lockTurnAngleLimits[3];
  const float pressure = lockfeel::Pressure(l->currentAngle, open);

  // The squeak follows the pressure: a higher clip past each third, higher and louder as it turns.
  if (l->isSqueaking) {
    const int k = lockfeel::SqueakIndex(pressure, static_cast<int>(squeakClips.size()));
    if (engine::audio::AudioSource* s = l->audioSource.get()) {
      // Only a change of clip restarts playback; it replaces the single clip that Lock::PlaySqueak
      // set.
      if (k >= 0 && k != squeak_index_) {
        s->SetClip(squeakClips[k]);
        s->SetLoop(true);
        s->Play();
      }
      // Set each frame: pressure 0.5 gives volume 0.75 and pitch 1.05.
      s->SetVolume(0.5f + 0.5f * pressure);
      s->SetPitch(0.9f + 0.3f * pressure);  // and rises smoothly between the clips
    }
    squeak_index_ = k;
  } else {
    // The unlock and break clips use the same source and would otherwise play at the squeak's last
    // pitch.
    if (squeak_index_ >= 0)
      if (engine::audio::AudioSource* s = l->audioSource.get()) s->SetPitch(1);
    squeak_index_ = -1;
  }

  // Under pressure, a band further open than the last one: one tick. Every press starts from
  // the far band.
  const bool pressing = l->isSqueaking || l->isForcing;
  if (pressing) {
    // Absolute values, because the limits are negative. Going from -20 to -40 ticks once, going
    // back does not, and the fully open limit is left out.
    if (std::fabs(l->currentMaxAngle) > std::fabs(last_limit_) + 0.01f && l->currentMaxAngle != open) {
      ++ticks_;
      if (engine::audio::AudioSource* t = tickSource.get()) t->PlayOneShot(tickClip);
    }
    last_limit_ = l->currentMaxAngle;
  } else {
    last_limit_ = l->lockTurnAngleLimits[0];
  }

  // Held against a limit: jitter and shake grow toward the break.
  float break_time = 0;
  // Without a manager break_time stays 0, and ShakeAmount then returns 0.
  if (LockManager* m = l->gameManager.get()) {
    const size_t i = static_cast<size_t>(DifficultyListIndex(m->gameDifficulty));
    if (i < l->forceTimes.size()) break_time = l->forceTimes[i];
  }
  const float amount = l->isForcing ? lockfeel::ShakeAmount(l->forceTime, break_time, shakeStart) : 0.0f;
  const float dt = engine::GetTime().delta_time;
  phase_ += dt * 60.0f;
  if (amount > 0) {
    shake_ = amount;
    Tint(amount);
    for (size_t i = 0; i < shakeTargets.size() && i < rest_.size(); ++i) {
      engine::SceneObject* o = shakeTargets[i].get();
      if (!o) continue;
      // An offset per target keeps them from moving in step. The shake is added to the rest
      // position, so it cannot drift.
      const float w = phase_ + 1.7f * static_cast<float>(i);
      o->transform.SetLocalPosition(rest_[i] + engine::Vec3{std::sin(w * 2.3f), std::cos(w * 3.1f), 0} *
                                                   (shakeSize * amount));
    }
    // Jitter goes into the shown rotation only; currentAngle, which the lock reads, stays as the
    // player set it.
    if (Pin* pin = l->gamePin.get())
      pin->transform().SetLocalRotation(engine::Quat::Euler(
          {0, 180, pin->currentAngle + jitterDegrees * amount * std::sin(phase_ * 2.9f)}));
  } else if (shake_ > 0) {
    // Settle sets shake_ to 0, so this branch runs once after a shake.
    Settle();
    if (Pin* pin = l->gamePin.get())
      pin->transform().SetLocalRotation(engine::Quat::Euler({0, 180, pin->currentAngle}));
  }

  // The pad: a low rumble growing with the force, a light buzz while squeaking, a jolt on a break.
  if (rumble) {
    // A break is inferred from forcing that ends while the previous frame's shake was above 0.9;
    // with shakeStart at 0.5 that is past 95 percent of the break time.
    const bool broke = was_forcing_ && !l->isForcing && last_shake_ > 0.9f;
    if (broke)
      in.Rumble(1, 1, 300);
    else if (amount > 0 || l->isSqueaking)
      in.Rumble(0.8f * amount, l->isSqueaking ? 0.25f * pressure : 0.0f, 120);
    else if (in.last_rumble_low() > 0 || in.last_rumble_high() > 0)
      in.Rumble(0, 0, 0);
  }
  // Updated last, since the test for a break needs the previous frame's values.
  was_forcing_ = l->isForcing;
  last_shake_ = amount;
}
