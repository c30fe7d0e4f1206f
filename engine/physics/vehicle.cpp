// The car: driving input to engine force, brakes and steering angle on a btRaycastVehicle.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/vehicle_impl.h"

namespace engine::physics {

// Turns driver input into engine force, brake and steering angle for each wheel, and keeps the
// wheels placed on the chassis. SetInput stores cleaned values, which stay in effect until
// replaced. PreStep turns them into wheel commands and runs the suspension, so it belongs before
// the world step, and PostStep belongs after it, once the chassis has moved. The rigid body is
// owned by the world's body table and only borrowed here, so it must outlive the vehicle.
float SteerFromWheelAngle(float wheel_degrees, float max_wheel_degrees) {
  // A non-finite angle or a maximum that is not positive reads as straight ahead. Otherwise the
  // ratio saturates: 90 of 180 degrees gives 0.5, and 270 of 180 gives 1.
  if (!(std::isfinite(wheel_degrees) && std::isfinite(max_wheel_degrees) && max_wheel_degrees > 0)) return 0;
  return std::clamp(wheel_degrees / max_wheel_degrees, -1.0f, 1.0f);
}

namespace internal {
namespace {

// The caller picks the lower bound, -1 for throttle and steer or 0 for brake. Non-finite input
// becomes 0, because std::clamp would pass a NaN on into the forces.
float Clamp01(float v, float lo) { return std::isfinite(v) ? std::clamp(v, lo, 1.0f) : 0.0f; }

// Landing exactly on the target when it is within reach prevents overshoot: from 0.98 towards 1
// with a step of 0.04 gives 1, not 1.02.
float MoveTowards(float from, float to, float max_delta) {
  if (std::fabs(to - from) <= max_delta) return to;
  return from + (to > from ? max_delta : -max_delta);
}

btRaycastVehicle::btVehicleTuning ToBtTuning(const VehicleTuning& t) {
  btRaycastVehicle::btVehicleTuning bt;
  bt.m_suspensionStiffness = t.suspension_stiffness;
  bt.m_suspensionCompression = t.suspension_compression;
  bt.m_suspensionDamping = t.suspension_damping;
  bt.m_maxSuspensionTravelCm = t.max_suspension_travel_cm;
  bt.m_frictionSlip = t.friction_slip;
  bt.m_maxSuspensionForce = t.max_suspension_force;
  return bt;
}

}  // namespace

// Bullet calls this for each wheel's suspension ray. A null result means the wheel hangs in the
// air; a non-null one is the body it stands on.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  LayerRayCallback ray(from, to, mask_, /*hit_triggers=*/false, chassis_);
  world_->rayTest(from, to, ray);
  if (!ray.hasHit()) return nullptr;
  const btRigidBody* body = btRigidBody::upcast(ray.m_collisionObject);
  // A hit on a collision object that is not a rigid body gives no ground to push against, so it
  // counts as a miss.
  if (!body) return nullptr;
  result.m_hitPointInWorld = ray.m_hitPointWorld;
  result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
  result.m_distFraction = ray.m_closestHitFraction;
  // Bullet hands the ground body back as an untyped pointer and only reads through it.
  return const_cast<btRigidBody*>(body);
}

VehicleImpl::VehicleImpl(WorldState& state, BodyId chassis, const VehicleDef& def)
    : state_(state),
      chassis_(chassis),
      body_(state.bodies.Get(chassis)->rigid.get()),
      wheels_(def.wheels),
      tuning_(def.tuning),
      mode_(def.steering_mode) {
  // A parked car may rest like any other body: Bullet puts it to sleep once it has stood still
  // for a while, and then neither it nor its wheels cost a step. The thresholds are low, so a
  // car only rests when truly still, never while it rolls out slowly.
  body_->setSleepingThresholds(0.05f, 0.05f);
  raycaster_ = std::make_unique<WheelRaycaster>(state.world.get(), body_, def.wheel_mask);
  btRaycastVehicle::btVehicleTuning bt = ToBtTuning(tuning_);
  vehicle_ = std::make_unique<btRaycastVehicle>(bt, body_, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // right x, up y, forward z
  for (WheelDef& w : wheels_) {
    w.radius = std::isfinite(w.radius) && w.radius > 0.05f ? w.radius : 0.4f;
    w.suspension_rest_length = std::isfinite(w.suspension_rest_length) && w.suspension_rest_length > 0
                                   ? w.suspension_rest_length
                                   : 0.5f;
    vehicle_->addWheel(internal::ToBt(w.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                       w.suspension_rest_length, w.radius, bt, w.steered);
  }
  ApplyWheelTuning();
  PostStep();
}

// Bullet copies the tuning into each wheel when it is added, so later changes have to be written
// wheel by wheel. Roll influence and the per-wheel grip are set only here.
void VehicleImpl::ApplyWheelTuning() {
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    btWheelInfo& w = vehicle_->getWheelInfo(i);
    w.m_suspensionStiffness = tuning_.suspension_stiffness;
    w.m_wheelsDampingCompression = tuning_.suspension_compression;
    w.m_wheelsDampingRelaxation = tuning_.suspension_damping;
    w.m_maxSuspensionTravelCm = tuning_.max_suspension_travel_cm;
    w.m_maxSuspensionForce = tuning_.max_suspension_force;
    // Only a negative value selects the shared grip: -1 gives the tuning's 2.5 by default, while 0
    // is kept and means no grip.
    w.m_frictionSlip = wheels_[i].friction_slip >= 0 ? wheels_[i].friction_slip : tuning_.friction_slip;
    w.m_rollInfluence = tuning_.roll_influence;
  }
}

void VehicleImpl::SetTuning(const VehicleTuning& tuning) {
  tuning_ = tuning;
  ApplyWheelTuning();
  Wake();
}

void VehicleImpl::Wake() {
  body_->activate(true);
  resting_ = false;
  ++pose_count_;
}

void VehicleImpl::SetAcceptInput(bool accept) {
  accept_input_ = accept;
  // Without this, the last input would stay in force and a car at full throttle would keep
  // accelerating.
  if (!accept) input_ = {};
}

void VehicleImpl::SetInput(const VehicleInput& input) {
  if (!accept_input_) return;
  input_.throttle = Clamp01(input.throttle, -1.0f);
  input_.steer = Clamp01(input.steer, -1.0f);
  input_.brake = Clamp01(input.brake, 0.0f);
  input_.handbrake = input.handbrake;
}

bool VehicleImpl::Resting() {
  // Held input, or steering still on its way back, wakes it; so does whatever Bullet wakes it
  // for (a body that runs into it).
  const bool asked = enabled_ && (input_.throttle != 0 || input_.steer != 0 || input_.brake != 0 ||
                                  input_.handbrake || steer_ != 0);
  if (asked) body_->activate();
  return !body_->isActive();
}

void VehicleImpl::PreStep(float dt) {
  resting_ = Resting();
  if (resting_) return;
  const int n = vehicle_->getNumWheels();
  if (!enabled_) {
    for (int i = 0; i < n; ++i) {
      vehicle_->applyEngineForce(0, i);
      vehicle_->setBrake(tuning_.hold_brake, i);
    }
    UpdateWheels(dt);
    return;
  }

  float target = input_.steer;
  switch (mode_) {
    case SteeringMode::Buttons: {
      // Turning further out eases in; letting go or turning back returns faster.
      bool outward = std::fabs(target) > std::fabs(steer_) && target * steer_ >= 0;
      steer_ = MoveTowards(steer_, target, (outward ? tuning_.steer_speed : tuning_.steer_return_speed) * dt);
      break;
    }
    case SteeringMode::Tilt: {
      float dz = std::clamp(tuning_.tilt_dead_zone, 0.0f, 0.9f);
      float mag = std::max(0.0f, std::fabs(target) - dz) / (1.0f - dz);
      steer_ = std::copysign(mag, target);
      break;
    }
    case SteeringMode::SteeringWheel:
      steer_ = target;
      break;
  }
  // Bullet turns a wheel toward +x for a positive angle, which is left when facing +z.
  const float wheel_angle = -steer_ * tuning_.max_steer_degrees * kDegToRad;

  const float speed = speed_kmh();
  float force = 0;
  float brake = 0;
  if (input_.throttle > 0) {
    if (engine_ && speed < tuning_.max_speed_kmh) force = input_.throttle * tuning_.engine_force;
  } else if (input_.throttle < 0) {
    if (speed > 1.0f) {
      brake = -input_.throttle * tuning_.brake_force;
    } else if (engine_ && speed > -tuning_.max_reverse_kmh) {
      force = input_.throttle * tuning_.reverse_force;
    }
  }
  brake = std::max(brake, input_.brake * tuning_.brake_force);
  if (force == 0 && brake == 0) brake = tuning_.rolling_brake;

  for (int i = 0; i < n; ++i) {
    const WheelDef& w = wheels_[i];
    vehicle_->applyEngineForce(w.driven ? force : 0, i);
    float b = brake;
    if (input_.handbrake && !w.steered) b = std::max(b, tuning_.handbrake_force);
    vehicle_->setBrake(b, i);
    if (w.steered) vehicle_->setSteeringValue(wheel_angle, i);
  }
  UpdateWheels(dt);
}

void VehicleImpl::UpdateWheels(float dt) {
  // Run here rather than as a Bullet action after the step: the suspension's push then goes
  // into the velocity the step integrates, so a parked car reads as still instead of showing
  // the push that the next step's gravity takes back.
  vehicle_->updateVehicle(dt);
}

void VehicleImpl::PostStep() {
  // Bullet may wake a resting car in a step (something ran into it) and move it in that step.
  if (!resting_ || body_->isActive()) ++pose_count_;
  if (resting_) return;  // nothing moved
  // Bullet places the wheels before moving the chassis; place them again where it ended up.
  // That placement also clears the contact flag the step found, so keep it.
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    btWheelInfo& w = vehicle_->getWheelInfo(i);
    const bool contact = w.m_raycastInfo.m_isInContact;
    vehicle_->updateWheelTransform(i, false);
    w.m_raycastInfo.m_isInContact = contact;
  }
}

void VehicleImpl::SetDrag(float drag) {
  // Going through the body record keeps the value that drag() reports in line with what the world
  // accepted.
  if (BodyRecord* r = state_.bodies.Get(chassis_)) state_.SetDrag(*r, drag);
}

float VehicleImpl::drag() const {
  const BodyRecord* r = state_.bodies.Get(chassis_);
  return r ? r->drag : 0.0f;
}

void VehicleImpl::SetVelocity(Vec3 velocity) {
  if (!(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))) {
    LogWarning("physics: vehicle SetVelocity refused a non-finite velocity");
    return;
  }
  body_->setLinearVelocity(internal::ToBt(velocity));
  Wake();
}

Vec3 VehicleImpl::velocity() const { return FromBt(body_->getLinearVelocity()); }

float VehicleImpl::speed_kmh() const {
  // Column 2 of the basis is the chassis's +z axis in world space. Only motion along it counts: 10
  // m/s forward reads 36 km/h, while 10 m/s straight sideways reads 0. PreStep's speed limits use
  // this value.
  btVector3 forward = body_->getWorldTransform().getBasis().getColumn(2);
  return body_->getLinearVelocity().dot(forward) * 3.6f;
}

Pose VehicleImpl::chassis_pose() const {
  const btTransform& t = body_->getWorldTransform();
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

void VehicleImpl::Teleport(const Pose& pose) {
  BodyRecord* r = state_.bodies.Get(chassis_);
  if (!r || !state_.SetTransform(*r, pose.position, pose.rotation)) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->clearForces();
  vehicle_->resetSuspension();
  steer_ = 0;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) vehicle_->setSteeringValue(0, i);
  Wake();
  PostStep();
}

int VehicleImpl::wheel_count() const { return vehicle_->getNumWheels(); }

bool VehicleImpl::ValidWheel(int wheel) const {
  if (wheel >= 0 && wheel < vehicle_->getNumWheels()) return true;
  LogWarning("physics: no wheel " + std::to_string(wheel) + " on this vehicle");
  return false;
}

Pose VehicleImpl::wheel_pose(int wheel) const {
  // A bad index is logged and answered with the chassis pose, so callers always get a pose they
  // can draw.
  if (!ValidWheel(wheel)) return chassis_pose();
  const btTransform& t = vehicle_->getWheelInfo(wheel).m_worldTransform;
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

bool VehicleImpl::wheel_on_ground(int wheel) const {
  return ValidWheel(wheel) && vehicle_->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

}  // namespace internal
}  // namespace engine::physics
