/*
 * Plays out the turning of the lock against the hidden sweet spot. SetupLock places the spot; each
 * RotateLock call is one pressure step that turns the pick's distance from it into a limit, then
 * turns the lock, opens it or starts forcing. FixedUpdate works the other way: it springs the
 * angle back and times the forcing until the pick breaks. Turning lowers currentAngle, so a limit
 * further open is a smaller number.
 */
#include "game/lockpick/lock.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/lockpick/lock_manager.h"
#include "game/lockpick/pin.h"
#include "ui_toolkit/shared_random.h"

bool Lock::ListsComplete() const {
  return proximityRanges.size() >= 3 && lockTurnAngleLimits.size() >= 4 &&
         sweetSpotRangeValues.size() >= kDifficultyCount && forceTimes.size() >= kDifficultyCount;
}

int Lock::DifficultyIndex() const {
  LockManager* manager = gameManager.get();
  return manager ? DifficultyListIndex(manager->gameDifficulty) : 0;
}

void Lock::SetupLock(Difficulty _diff) {
  // Lets RotateLock report incomplete lists once more for the new lock; otherwise it logs them a
  // single time.
  fault_logged_ = false;
  const int index = DifficultyListIndex(_diff);
  if (!IsKnownDifficulty(_diff))
    engine::LogWarning("Lock: difficulty " + std::to_string(static_cast<int32_t>(_diff)) +
                       " is not 0, 1 or 2; the lock uses the lists of difficulty " + std::to_string(index));
  Pin* pin = gamePin.get();
  if (!pin) {
    engine::LogError("Lock: no pick (gamePin) to set up the lock with");
    return;
  }
  if (!ListsComplete()) {
    // Reported again by the first pressure step; the pick still starts at the centre.
    pin->SetPinAngle(0);
    return;
  }
  const float s = sweetSpotRangeValues[index];
  // Written as a negated test so that NaN is caught as well.
  if (!(s >= 0))
    engine::LogError("Lock: the sweet spot half-width " + std::to_string(s) +
                     " is negative or not a number; this lock cannot be opened");
  float centre = 0;
  // The travel is narrowed by the half-width on both sides so the whole spot is reachable: travel
  // -90 to 90 with s = 10 draws a centre from -80 to 80, and a centre of 30 gives a spot from 20
  // to 40.
  const float low = pin->minAngle + s;
  const float high = pin->maxAngle - s;
  if (low > high) {
    engine::LogWarning("Lock: the sweet spot half-width " + std::to_string(s) +
                       " leaves no room inside the pick's travel; the sweet spot is centred at 0");
  } else {
    centre = SharedRandom::Range(low, high);
  }
  currentSweetSpotMin = centre - s;
  currentSweetSpotMax = centre + s;
  pin->SetPinAngle(0);
}

void Lock::RotateLock() {
  if (!ListsComplete()) {
    if (!fault_logged_)
      engine::LogError(
          "Lock: proximityRanges needs 3 entries, lockTurnAngleLimits 4, sweetSpotRangeValues and forceTimes "
          "one per difficulty (3); this lock cannot be opened");
    fault_logged_ = true;
    return;
  }
  Pin* pin = gamePin.get();
  const float a = pin ? pin->currentAngle : 0.0f;
  float b = 0;
  bool inside = false;
  if (a < currentSweetSpotMin)
    b = currentSweetSpotMin;
  else if (a > currentSweetSpotMax)
    b = currentSweetSpotMax;
  else
    inside = true;  // both edges count as inside

  float limit = currentMaxAngle;
  if (inside || a - b == 0) {
    limit = lockTurnAngleLimits[3];
  } else {
    // Distance to the nearer edge picks the band. With ranges 5, 15, 30 and a spot from 20 to 40,
    // a pick at 48 is 8 away and gets lockTurnAngleLimits[1].
    const float d = std::fabs(a - b);
    if (d < proximityRanges[0])
      limit = lockTurnAngleLimits[2];
    else if (d < proximityRanges[1])
      limit = lockTurnAngleLimits[1];
    else if (d < proximityRanges[2])
      limit = lockTurnAngleLimits[0];
  }
  currentMaxAngle = limit;

  // Still short of the limit, so the lock turns one step. With the default steps, a press of 1 and
  // a spring-back of 0.5 give a net 0.5. isForcing is not cleared here, so a running force timer
  // goes on while the press makes up for spring-back.
  if (limit < currentAngle) {
    currentAngle -= rotationStep;
    PlaySqueak();
    return;
  }
  if (limit == lockTurnAngleLimits[3]) {
    // Stopped first because both sounds share one source; stopping afterwards would cut off the
    // unlock clip.
    StopSqueak();
    PlayUnlock();
    if (LockManager* manager = gameManager.get()) manager->EndGame(true, false);
    return;
  }
  isForcing = true;
  StopSqueak();
}

void Lock::FixedUpdate() {
  if (currentAngle < minAngle) {
    currentAngle += resetStep;
    // The pivot is turned here only; RotateLock changes just the number, which becomes visible at
    // the next fixed step.
    if (engine::SceneObject* pivot = lockPivot.get())
      pivot->transform.SetLocalRotation(engine::Quat::Euler({0, 0, currentAngle}));
  }
  if (!isForcing) {
    // Pressure let go starts the timer over, so short presses do not add up to a break.
    forceTime = 0;
    return;
  }
  forceTime += engine::GetTime().fixed_delta_time;
  const size_t index = static_cast<size_t>(DifficultyIndex());
  if (index < forceTimes.size() && forceTime >= forceTimes[index]) {
    // The break ends the forcing and recentres the pick, but keeps the sweet spot where it was.
    isForcing = false;
    forceTime = 0;
    if (Pin* pin = gamePin.get()) pin->SetPinAngle(0);
    PlayBreak();
  }
}

void Lock::ReleasePressure() {
  isForcing = false;
  StopSqueak();
}

void Lock::PlaySqueak() {
  // Pressure steps repeat while turning; without this test each would restart the clip.
  if (isSqueaking) return;
  isSqueaking = true;
  if (engine::audio::AudioSource* source = audioSource.get()) {
    source->SetClip(squeakClip);
    source->SetLoop(true);
    source->Play();
  }
}

void Lock::StopSqueak() {
  // Without this test a call while silent would stop an unlock or break clip on the shared source.
  if (!isSqueaking) return;
  isSqueaking = false;
  if (engine::audio::AudioSource* source = audioSource.get()) {
    source->SetLoop(false);
    source->Stop();
  }
}

void Lock::PlayOnce(const std::string& clip) {
  if (engine::audio::AudioSource* source = audioSource.get()) {
    source->SetClip(clip);
    // The squeak may have left the source looping.
    source->SetLoop(false);
    source->Play();
  }
}

void Lock::PlayUnlock() { PlayOnce(unlockClip); }
void Lock::PlayBreak() { PlayOnce(breakClip); }
