// Sprinting and crouching on foot: the sprint key speeds the walking player up, the crouch key
// slows it down and lowers the eyes (the body's collision shape keeps its height). The footstep
// rule of the walking controller is left as it is: quiet shoes silence steps at any pace.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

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

  void Start() override;
  void Update() override;

  enum class Pace { Walk, Sprint, Crouch };
  Pace pace() const { return pace_; }

  template <class V>
  void Fields(V& v) {
    v("walker", walker);
    v("eyes", eyes);
    v("sprintFactor", sprintFactor);
    v("crouchFactor", crouchFactor);
    v("crouchDrop", crouchDrop);
    v("eyeBlendSeconds", eyeBlendSeconds);
  }

 private:
  Pace pace_ = Pace::Walk;
  float base_speed_ = -1;
  float base_eye_y_ = 0;
  float drop_ = 0;
};
