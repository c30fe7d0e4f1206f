/*
 * Moves the pick in one of two modes chosen by isLaunching. While it is false, Update holds the
 * pick to its anchor and RotatePin or SetPinAngle turns it. LaunchPin sets the flag and gives the
 * body its speed and spin, and FixedUpdate then carries the flight until ResetPin stops the body
 * and returns to the first mode.
 */
#include "game/lockpick/pin.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

constexpr float kGravity = 9.81f;       // m/s^2
constexpr float kPushTime = 1 / 60.0f;  // the launch force acts for one physics step
constexpr float kDefaultMass = 0.05f;

bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Pin::Start() {
  if (aSource && !aClip.empty()) aSource->SetClip(aClip);
  resetRotation = engine::Quat::Euler(resetEulerAngles);
}

void Pin::Update() {
  if (isLaunching) return;
  if (engine::SceneObject* anchor = pinAnchorPoint.get())
    transform().SetPosition(anchor->transform.position());
}

void Pin::FixedUpdate() {
  if (!isLaunching) return;
  const float dt = engine::GetTime().fixed_delta_time;
  if (!(dt > 0)) return;
  PinBody& body = pinRigidBody;
  // Velocity changes before position, so a step already moves with its new speed: from rest, one
  // step of 1/60 second gives about -0.16 m/s.
  if (body.useGravity) body.velocity.y -= kGravity * dt;
  transform().SetPosition(transform().position() + body.velocity * dt);
  const float spin = body.angularVelocity.Length();
  // The axis is the angular velocity divided by its length, so zero spin must be skipped. The new
  // turn multiplies from the left because the spin is in world axes.
  if (spin > 0 && std::isfinite(spin))
    transform().SetRotation(engine::Quat::AxisAngle(body.angularVelocity / spin, spin * dt) *
                            transform().rotation());
}

void Pin::ApplyAngle() { transform().SetLocalRotation(engine::Quat::Euler({0, 180, currentAngle})); }

void Pin::SetPinAngle(float angle) {
  currentAngle = angle;
  ApplyAngle();
}

void Pin::RotatePin(bool isClockwise) {
  // No clamp: the last step may pass a bound by less than a step; moves that way then stop.
  if (isClockwise ? currentAngle < maxAngle : currentAngle > minAngle) {
    if (aSource && !aSource->isPlaying()) aSource->Play();
    currentAngle += isClockwise ? rotationStep : -rotationStep;
    ApplyAngle();
  }
}

engine::Vec3 Pin::ParentPoint(engine::Vec3 local) const {
  engine::SceneObject* parent = scene_object()->parent();
  return parent ? parent->transform.TransformPoint(local) : local;
}

// Only the parent's rotation is applied, so its scale does not change the strength of the push.
engine::Vec3 Pin::ParentDirection(engine::Vec3 local) const {
  engine::SceneObject* parent = scene_object()->parent();
  return parent ? parent->transform.rotation().Rotate(local) : local;
}

void Pin::LaunchPin() {
  isLaunching = true;
  PinBody& body = pinRigidBody;
  body.useGravity = true;
  const float mass = body.mass > 0 && std::isfinite(body.mass) ? body.mass : kDefaultMass;
  engine::Vec3 force = ParentDirection(launchDirection) * launchForce;
  if (!Finite(force)) force = {};
  const engine::Vec3 arm = ParentPoint(forcePosition) - transform().position();
  // A thin rod about 10 cm long: moment of inertia about m * L^2 / 12.
  const float inertia = mass * 0.1f * 0.1f / 12.0f;
  // Force times time over mass is the speed gained: 3 N for 1/60 second on 0.05 kg adds 1 m/s.
  body.velocity = body.velocity + force * (kPushTime / mass);
  engine::Vec3 torque = Finite(arm) ? engine::Cross(arm, force) : engine::Vec3{};
  body.angularVelocity = body.angularVelocity + torque * (kPushTime / inertia);
  if (!Finite(body.velocity)) body.velocity = {};
  if (!Finite(body.angularVelocity)) body.angularVelocity = {};
}

void Pin::ResetPin() {
  pinRigidBody.useGravity = false;
  pinRigidBody.velocity = {};
  pinRigidBody.angularVelocity = {};
  transform().SetLocalPosition(resetPosition);
  transform().SetLocalRotation(resetRotation);
  // Update follows the anchor again from here, so with an anchor set its position replaces
  // resetPosition.
  isLaunching = false;
}
