// Conversions between our math types and Bullet's, and the filters every query shares.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>

#include "engine/core/math.h"

namespace engine::physics::internal {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) {
  Quat n = q.Normalized();
  return btQuaternion(n.x, n.y, n.z, n.w);
}
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 position, Quat rotation) { return btTransform(ToBt(rotation), ToBt(position)); }

// Bullet damps by v *= (1 - d)^dt; game drag means dv/dt = -drag * v, i.e. v *= e^(-drag * dt).
inline float DragToDamping(float drag) { return 1.0f - std::exp(-drag); }

// A body's layer bit is its broadphase group.
inline uint32_t LayerBitsOf(const btCollisionObject* object) {
  const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
  return proxy ? static_cast<uint32_t>(proxy->m_collisionFilterGroup) : 0u;
}

// Nearest ray hit among the layers in `mask`, skipping `ignore` and (unless asked) triggers.
struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
  LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool hit_triggers,
                   const btCollisionObject* ignore)
      : ClosestRayResultCallback(from, to), mask(mask), hit_triggers(hit_triggers), ignore(ignore) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == ignore) return false;
    if (!hit_triggers && !object->hasContactResponse()) return false;
    return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }

  uint32_t mask;
  bool hit_triggers;
  const btCollisionObject* ignore;
};

}  // namespace engine::physics::internal
