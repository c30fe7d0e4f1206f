// RigidBody: makes the first Collider on its object move. Dynamic bodies are moved by the
// simulation and their object follows; kinematic ones follow their object's transform and
// push dynamic bodies out of the way. Without a Collider on the same object it does nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine::physics {

class Collider;

class RigidBody : public Component {
  SW_COMPONENT(RigidBody)

  float mass = 1.0f;
  bool isKinematic = false;
  float drag = 0.0f;  // velocity lost per second, as a fraction of itself (5 stops within a second)
  float angularDrag = 0.05f;
  bool useGravity = true;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Zero while there is no body (no collider, or the object is inactive).
  Vec3 velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 angular_velocity() const;  // radians per second
  void SetAngularVelocity(Vec3 radians_per_second);
  void SetDrag(float value);
  void SetAngularDrag(float value);
  void SetUseGravity(bool value);
  void SetKinematic(bool value);
  void SetMass(float value);

  // Enabled and not being destroyed: its collider is then dynamic or kinematic.
  bool drives_body() const { return enabled() && !destroying_; }
  // The Collider this body moves, or null.
  Collider* collider() const;

  template <class V>
  void Fields(V& v) {
    v("mass", mass);
    v("isKinematic", isKinematic);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
  }

 private:
  BodyId Body() const;
  void RebuildCollider();
  bool destroying_ = false;
};

}  // namespace engine::physics
