// The pick: swings between two bounds around the keyway in small steps, follows its anchor
// point, and flies off when it breaks (a small ballistic body of its own, so it never
// collides with the player standing at the lock) until it is reset. The flight is worked out
// per fixed step of game time, so it falls the same way at any frame rate.
#pragma once

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"

// The flying pick's body: a point mass with a spin.
struct PinBody {
  float mass = 0.05f;  // kg
  bool useGravity = false;
  engine::Vec3 velocity{};         // m/s, world
  engine::Vec3 angularVelocity{};  // rad/s, world

  template <class V>
  void Fields(V& v) {
    v("mass", mass);
  }
};

class Pin : public engine::Behaviour {
  SW_COMPONENT(Pin)

  float minAngle = -90;
  float maxAngle = 90;
  float rotationStep = 0.1f;
  float currentAngle = 0;
  std::string aClip;  // the move sound
  engine::Ref<engine::audio::AudioSource> aSource;
  engine::Vec3 resetPosition{};     // local
  engine::Vec3 resetEulerAngles{};  // local, degrees
  engine::Quat resetRotation{};     // from resetEulerAngles at start
  PinBody pinRigidBody;
  // Where and which way the break pushes the pick: in the space of the pick's parent (the
  // lock rig), which is placed at the player when the minigame opens.
  engine::Vec3 forcePosition{};
  engine::Vec3 launchDirection{0, 1, 0};
  float launchForce = 0;
  engine::Ref<engine::SceneObject> pinAnchorPoint;
  bool isLaunching = false;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  void SetPinAngle(float angle);
  void RotatePin(bool isClockwise);
  void LaunchPin();
  void ResetPin();

  template <class V>
  void Fields(V& v) {
    v("minAngle", minAngle);
    v("maxAngle", maxAngle);
    v("rotationStep", rotationStep);
    v("currentAngle", currentAngle);
    v("aClip", aClip);
    v("aSource", aSource);
    v("resetPosition", resetPosition);
    v("resetEulerAngles", resetEulerAngles);
    v("pinRigidBody", pinRigidBody);
    v("forcePosition", forcePosition);
    v("launchDirection", launchDirection);
    v("launchForce", launchForce);
    v("pinAnchorPoint", pinAnchorPoint);
  }

 private:
  void ApplyAngle();
  // Vectors of the pick's parent space in world space.
  engine::Vec3 ParentPoint(engine::Vec3 local) const;
  engine::Vec3 ParentDirection(engine::Vec3 local) const;
};
