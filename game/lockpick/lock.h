// The lock: a hidden sweet spot of pick angles, turning pressure that lets the lock turn only
// as far as the pick's closeness to the sweet spot allows, a spring-back to rest, and the
// force break when pressure is held against a limit too long. The spring-back and the force
// timer run each fixed step of game time (60 a second), in step with the pressure steps.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "game/lockpick/difficulty.h"

class Pin;
class LockManager;

class Lock : public engine::Behaviour {
  SW_COMPONENT(Lock)

  engine::Ref<Pin> gamePin;
  std::vector<float> sweetSpotRangeValues;  // half-width per difficulty
  float currentSweetSpotMin = 0;
  float currentSweetSpotMax = 0;
  float minAngle = 0;
  float currentAngle = 0;
  float currentMaxAngle = -20;
  float rotationStep = 1;
  float resetStep = 0.5f;  // per step
  engine::Ref<engine::SceneObject> lockPivot;
  std::vector<float> proximityRanges;      // 3 band edges, near to far
  std::vector<float> lockTurnAngleLimits;  // far, middle, near band; fully open last
  std::vector<float> forceTimes;           // per difficulty, seconds
  bool isForcing = false;
  float forceTime = 0;
  engine::Ref<LockManager> gameManager;
  engine::Ref<engine::audio::AudioSource> audioSource;
  std::string squeakClip;
  std::string unlockClip;
  std::string breakClip;
  bool isSqueaking = false;

  void FixedUpdate() override;

  void SetupLock(Difficulty _diff);
  void RotateLock();
  void ReleasePressure();
  void PlaySqueak();
  void StopSqueak();
  void PlayUnlock();
  void PlayBreak();

  // The lists hold what the rules read (see the fields); otherwise the lock cannot open.
  bool ListsComplete() const;

  template <class V>
  void Fields(V& v) {
    v("gamePin", gamePin);
    v("sweetSpotRangeValues", sweetSpotRangeValues);
    v("minAngle", minAngle);
    v("currentAngle", currentAngle);
    v("currentMaxAngle", currentMaxAngle);
    v("rotationStep", rotationStep);
    v("resetStep", resetStep);
    v("lockPivot", lockPivot);
    v("proximityRanges", proximityRanges);
    v("lockTurnAngleLimits", lockTurnAngleLimits);
    v("forceTimes", forceTimes);
    v("audioSource", audioSource);
    v("squeakClip", squeakClip);
    v("unlockClip", unlockClip);
    v("breakClip", breakClip);
  }

 private:
  int DifficultyIndex() const;
  void PlayOnce(const std::string& clip);
  bool fault_logged_ = false;
};
