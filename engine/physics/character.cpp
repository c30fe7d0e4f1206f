// The walking capsule: input to velocity before each step, a ground probe after it.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/character_impl.h"

namespace engine::physics::internal {
namespace {

// Nearest sweep hit that is solid ground for this character: not itself, not a trigger, on a
// layer it collides with.
struct GroundSweep : btCollisionWorld::ClosestConvexResultCallback {
  GroundSweep(const btVector3& from, const btVector3& to, const btCollisionObject* self, uint32_t mask)
      : ClosestConvexResultCallback(from, to), self(self), mask(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == self || !object->hasContactResponse()) return false;
    return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }
  const btCollisionObject* self;
  uint32_t mask;
};

constexpr float kProbeStart = 0.05f;  // probe starts this far above the lowest sphere
constexpr float kProbeReach = 0.08f;  // and finds ground up to this far below the feet

float Axis(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

}  // namespace

CharacterImpl::CharacterImpl(WorldState& state, BodyId body, const CharacterDef& def)
    : state_(state),
      body_id_(body),
      body_(state.bodies.Get(body)->rigid.get()),
      radius_(def.radius),
      height_(def.height),
      walk_speed_(std::max(0.0f, def.walk_speed)),
      jump_speed_(std::max(0.0f, def.jump_speed)),
      air_control_(std::clamp(def.air_control, 0.0f, 1.0f)),
      min_ground_normal_y_(std::cos(std::clamp(def.max_slope_degrees, 0.0f, 89.0f) * kDegToRad)),
      mask_(def.mask),
      yaw_(std::isfinite(def.yaw_degrees) ? def.yaw_degrees : 0.0f) {
  probe_ = std::make_unique<btSphereShape>(radius_ * 0.9f);
  body_->setAngularFactor(0);  // stays upright whatever hits it
  body_->setActivationState(DISABLE_DEACTIVATION);
  // Continuous collision for falls fast enough to cross thin floors in one step.
  body_->setCcdMotionThreshold(radius_ * 0.5f);
  body_->setCcdSweptSphereRadius(radius_ * 0.8f);
  ProbeGround();
}

void CharacterImpl::SetMoveInput(float forward, float right, float yaw_degrees) {
  forward_ = Axis(forward);
  right_ = Axis(right);
  if (std::isfinite(yaw_degrees)) yaw_ = yaw_degrees;
}

void CharacterImpl::SetWalkSpeed(float metres_per_second) {
  walk_speed_ = std::isfinite(metres_per_second) ? std::max(0.0f, metres_per_second) : walk_speed_;
}

void CharacterImpl::PreStep() {
  Vec3 wish;  // no input: standing, whichever way it faces
  if (forward_ != 0 || right_ != 0) {
    Quat facing = Quat::AxisAngle({0, 1, 0}, yaw_ * kDegToRad);
    Vec3 forward = facing.Rotate({0, 0, 1});
    Vec3 right = Cross(forward, {0, 1, 0});  // what the camera shows as right
    wish = forward * forward_ + right * right_;
    if (wish.Length() > 1) wish = wish.Normalized();
    wish = wish * walk_speed_;
  }

  btVector3 v = body_->getLinearVelocity();
  if (grounded_) {
    v.setX(wish.x);
    v.setZ(wish.z);
    if (jump_requested_) {
      v.setY(jump_speed_);
      grounded_ = false;
    }
  } else {
    v.setX(v.x() + (wish.x - v.x()) * air_control_);
    v.setZ(v.z() + (wish.z - v.z()) * air_control_);
  }
  jump_requested_ = false;
  body_->setLinearVelocity(v);
}

void CharacterImpl::ProbeGround(bool may_reuse) {
  const btVector3 centre = body_->getWorldTransform().getOrigin();
  // Rising faster than a small bump would push it means it has left the ground.
  const bool rising = body_->getLinearVelocity().y() > std::max(0.5f, jump_speed_ * 0.5f);
  // A walker standing still settles on its contact by a few micrometres a step: within half a
  // millimetre of the last sweep, in a world where nothing else changed, the answer stands.
  constexpr float kReuseReach = 0.0005f;
  if (may_reuse && probed_ && probed_change_count_ == state_.change_count &&
      (centre - probed_from_).length2() <= kReuseReach * kReuseReach) {
    grounded_ = ground_hit_ && !rising;
    return;
  }
  const float probe_radius = probe_->getRadius();
  const btVector3 lowest_sphere = centre - btVector3(0, height_ * 0.5f - radius_, 0);
  btTransform from(btQuaternion::getIdentity(), lowest_sphere + btVector3(0, kProbeStart, 0));
  btTransform to(btQuaternion::getIdentity(),
                 lowest_sphere - btVector3(0, (radius_ - probe_radius) + kProbeReach, 0));
  GroundSweep sweep(from.getOrigin(), to.getOrigin(), body_, mask_);
  state_.world->convexSweepTest(probe_.get(), from, to, sweep);
  ground_hit_ = sweep.hasHit() && sweep.m_hitNormalWorld.y() >= min_ground_normal_y_;
  grounded_ = ground_hit_ && !rising;
  probed_ = true;
  probed_from_ = centre;
  probed_change_count_ = state_.change_count;
}

void CharacterImpl::HoldAtRest() {
  // Only a small settling move is undone: a push, a fall or gravity turned round moves it further
  // in a step, and so does its own walking.
  constexpr float kRestReach = 0.0005f;  // metres moved in the step
  constexpr float kRestSpeed = 0.01f;    // metres a second after it
  const bool still = grounded_ && forward_ == 0 && right_ == 0 && !jump_requested_ &&
                     state_.settings.gravity.y < 0 &&
                     body_->getLinearVelocity().length2() <= kRestSpeed * kRestSpeed;
  if (!still) {
    resting_ = false;
    return;
  }
  const btTransform& now = body_->getWorldTransform();
  if (!resting_ || rest_change_count_ != state_.change_count ||
      (now.getOrigin() - rest_place_.getOrigin()).length2() > kRestReach * kRestReach) {
    resting_ = true;
    rest_place_ = now;
    rest_change_count_ = state_.change_count;
    return;
  }
  body_->setWorldTransform(rest_place_);
  body_->setInterpolationWorldTransform(rest_place_);
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  state_.world->updateSingleAabb(body_);
}

Vec3 CharacterImpl::position() const {
  return FromBt(body_->getWorldTransform().getOrigin()) - Vec3{0, height_ * 0.5f, 0};
}

Vec3 CharacterImpl::velocity() const { return FromBt(body_->getLinearVelocity()); }

void CharacterImpl::Teleport(Vec3 feet, float yaw_degrees) {
  BodyRecord* r = state_.bodies.Get(body_id_);
  if (!r || !state_.SetTransform(*r, feet + Vec3{0, height_ * 0.5f, 0}, Quat{})) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  if (std::isfinite(yaw_degrees)) yaw_ = yaw_degrees;
  forward_ = right_ = 0;
  jump_requested_ = false;
  ProbeGround();
}

}  // namespace engine::physics::internal
