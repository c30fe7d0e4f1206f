// FirstPersonController: the walking player on its root object. A capsule Character walks from
// the MoveForward and MoveRight actions; LookX turns the root (yaw) and LookY tilts the
// `cameraPivot` child (pitch, within +-80 degrees). The root's origin is the player's feet. The
// character exists while the component is enabled in an active object, so an inactive player
// (for instance while driving) is not in the world. Footsteps play while walking forward or back.
// Look and walk input are read right before each frame's physics steps, so those steps walk with
// this frame's input at any frame rate; a held look (a stick) turns by game time.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/physics/physics_module.h"

namespace engine::physics {

class Character;

class FirstPersonController : public Behaviour, private BodySync {
  SW_COMPONENT(FirstPersonController)

  static constexpr float kMaxPitch = 80.0f;

  float radius = 0.35f;
  float height = 1.8f;  // tip to tip
  float walkSpeed = 4.0f;
  // Degrees turned per look axis unit of mouse motion (a mouse pixel reads 0.1 by default), and
  // per 1/60 s for a held look value of 1 (a stick pushed all the way).
  float lookSensitivity = 2.0f;
  Ref<SceneObject> cameraPivot;  // tilted for pitch; the eye for LookAt
  // Quiet shoes: no footstep sound at all.
  bool FootSoundMute = false;
  Ref<audio::AudioSource> footsteps;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Puts the feet at `feet_position`, facing the rotation's heading and pitch, at rest.
  void Teleport(Vec3 feet_position, Quat rotation);
  // Turns yaw and pitch so that the eye (the camera pivot, else the head) looks at the point.
  void LookAt(Vec3 world_point);
  void LookAtObject(SceneObject* target);
  void SetFootSoundMute(bool mute) { FootSoundMute = mute; }
  void SetWalkSpeed(float metres_per_second);

  float yaw() const { return yaw_; }      // degrees; 0 faces +z, 90 faces +x
  float pitch() const { return pitch_; }  // degrees; positive looks down
  // Null while the player is not in the world.
  Character* character() const;
  // Called each time the controls are read, right before they are applied, so that a pace
  // chosen from the keys (a sprint) applies to the same steps.
  std::function<void()> beforeControls;

  template <class V>
  void Fields(V& v) {
    v("radius", radius);
    v("height", height);
    v("walkSpeed", walkSpeed);
    v("lookSensitivity", lookSensitivity);
    v("cameraPivot", cameraPivot);
    v("FootSoundMute", FootSoundMute);
    v("footsteps", footsteps);
  }

 private:
  void PushTransform(PhysicsWorld& world) override;
  void PullTransform(PhysicsWorld& world) override;
  void ApplyLook();
  // Heading set by code, look and walk input of this frame onto the character.
  void ReadControls();
  Vec3 EyePosition() const;
  void UpdateFootsteps(float forward_input);

  CharacterId id_;
  float yaw_ = 0;
  float pitch_ = 0;
  Vec3 synced_position_;
  Quat synced_rotation_;
  uint64_t controls_frame_ = 0;  // the frame whose controls were read last
  // The turns of the last ApplyLook, kept with the angles they were made from: a still look
  // (most frames) reuses them instead of building both again.
  struct LookTurn {
    float degrees = 0;
    Quat turn;
    bool made = false;
  };
  LookTurn yaw_turn_, pitch_turn_;
};

}  // namespace engine::physics
