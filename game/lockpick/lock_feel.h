// Makes the lock felt without changing it: the squeak rises and grows louder with the
// pressure, a tick sounds each time the turn limit steps up a band, the pick jitters and the
// lock shakes as the held force nears the break, and a gamepad rumbles along (hard on the
// break). It only watches the Lock; the sweet spot, bands and times stay the lock's own.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine::audio {
class AudioSource;
}
class Lock;
class Pin;

namespace lockfeel {
// How far the lock has turned toward fully open, 0..1 (angles are negative turning open).
float Pressure(float current_angle, float open_angle);
// The squeak clip index (0 lowest) for a pressure, with `count` clips.
int SqueakIndex(float pressure, int count);
// The shake strength 0..1 once the held force passed `start` (a fraction of the break time).
float ShakeAmount(float force_time, float break_time, float start);
}  // namespace lockfeel

class LockFeel : public engine::Behaviour {
  SW_COMPONENT(LockFeel)

  engine::Ref<Lock> lock;
  engine::Ref<engine::audio::AudioSource> tickSource;
  std::vector<engine::Ref<engine::SceneObject>> shakeTargets;  // the lock's body and keyway
  std::vector<std::string> squeakClips;                        // low to high
  std::string tickClip = "lock_tick";
  float shakeStart = 0.5f;   // of the force time
  float shakeSize = 0.004f;  // metres at the break
  float jitterDegrees = 3;   // the pick's roll at the break
  bool rumble = true;
  // The first target's shape warms to this colour as the break nears.
  engine::Color strainColour{0.85f, 0.15f, 0.1f, 1};

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

  int ticks() const { return ticks_; }
  float shake() const { return shake_; }

  template <class V>
  void Fields(V& v) {
    v("lock", lock);
    v("tickSource", tickSource);
    v("shakeTargets", shakeTargets);
    v("squeakClips", squeakClips);
    v("tickClip", tickClip);
    v("shakeStart", shakeStart);
    v("shakeSize", shakeSize);
    v("jitterDegrees", jitterDegrees);
    v("rumble", rumble);
    v("strainColour", strainColour);
  }

 private:
  void Settle();
  void Tint(float amount);
  std::vector<engine::Vec3> rest_;
  engine::Color rest_colour_{};
  bool has_colour_ = false;
  float last_limit_ = 0;
  bool was_forcing_ = false;
  float last_shake_ = 0;
  int squeak_index_ = -1;
  int ticks_ = 0;
  float shake_ = 0;
  float phase_ = 0;
};
