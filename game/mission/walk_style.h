// Sprinting and crouching on foot: the sprint key speeds the walking player up, the crouch key
// slows it down and lowers the eyes (the body's collision shape keeps its height). The footstep
// rule of the walking controller is left as it is: quiet shoes silence steps at any pace.
// Crouch and sprint are held or toggled as the player chose; the eyes bob while walking unless
// head bob is turned off. The pace is chosen when the walker reads its controls (right before
// the physics steps), so a sprint covers the same ground at any frame rate.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/state/settings_link.h"

namespace engine::physics {
class FirstPersonController;
}

class WalkStyle : public engine::Behaviour {
  SW_COMPONENT(WalkStyle)

  engine::Ref<engine::physics::FirstPersonController> walker;
  engine::Ref<engine::SceneObject> eyes;
  float sprintFactor = 1.6f;
  float crouchFactor = 0.5f;
  float crouchDrop = 0.6f;  // metres the eyes go down
  float eyeBlendSeconds = 0.15f;
  // Player settings (the settings page puts them here): a press flips crouch / sprint instead
  // of holding it, and the eyes bob with the stride while walking.
  bool crouchToggle = false;
  bool sprintToggle = false;
  bool headBob = true;
  float bobHeight = 0.035f;  // metres up and down
  float bobStride = 0.8f;    // metres walked per bob

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The player's walking choices onto every WalkStyle of the running scenes, shown or not
  // (what the settings page's changes reach; installed in SettingsLink at registration).
  static void ApplyToScenes(const WalkChoices& choices);

  enum class Pace { Walk, Sprint, Crouch };
  Pace pace() const { return pace_; }
  // Held: the player does not walk (looking still works), as while both hands spray the gas.
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  float bob() const { return bob_; }  // metres the eyes are raised by the bob now

  template <class V>
  void Fields(V& v) {
    v("walker", walker);
    v("eyes", eyes);
    v("sprintFactor", sprintFactor);
    v("crouchFactor", crouchFactor);
    v("crouchDrop", crouchDrop);
    v("eyeBlendSeconds", eyeBlendSeconds);
    v("crouchToggle", crouchToggle);
    v("sprintToggle", sprintToggle);
    v("headBob", headBob);
    v("bobHeight", bobHeight);
    v("bobStride", bobStride);
  }

 private:
  float Bob(const engine::physics::FirstPersonController& w, float dt);
  // Crouch and sprint from the keys, and the walker's speed for them (once a frame).
  void ChoosePace();
  uint64_t pace_frame_ = 0;
  Pace pace_ = Pace::Walk;
  bool held_ = false;
  float base_speed_ = -1;
  float base_eye_y_ = 0;
  float drop_ = 0;
  bool crouch_on_ = false;
  bool sprint_on_ = false;
  float bob_phase_ = 0;
  float bob_ = 0;
};
