// Collider: a physics shape on a scene object. Without a RigidBody on its object the body is
// static (it still follows the object when code moves it); with one it is dynamic or kinematic.
// The body exists while the component is enabled in an active object: inactive objects neither
// collide nor trigger. Its layer is the object's layer; the object's world scale sizes the shape.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/component.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/physics_types.h"
#include "engine/scene_file/reflect.h"

namespace engine::physics {

class RigidBody;

enum class ColliderShape { Box, Sphere, Capsule, Cylinder, Plane };

class Collider : public Component, private BodySync {
  SW_COMPONENT(Collider)

  ColliderShape shape = ColliderShape::Box;
  Vec3 size{1, 1, 1};   // Box: full size
  float radius = 0.5f;  // Sphere, Capsule, Cylinder
  float height = 2.0f;  // Capsule, Cylinder: full height along the object's Y axis
  Vec3 center;          // offset of the shape from the object's origin, in object space
  bool isTrigger = false;
  float friction = 0.5f;
  uint32_t mask = kAllLayers;  // layers this body collides with

  void OnEnable() override;
  void OnDisable() override;

  // Rebuilds the body from the current fields (for changes made at run time).
  void Refresh();
  // Rebuilds only when the body should now be of another kind (a RigidBody came or went).
  void RefreshKind();

  // Null while the component has no body.
  BodyId body() const { return body_; }
  // The enabled RigidBody that drives this collider, if any.
  RigidBody* attached_rigid_body() const;

  template <class V>
  void Fields(V& v) {
    v("shape", shape);
    v("size", size);
    v("radius", radius);
    v("height", height);
    v("center", center);
    v("isTrigger", isTrigger);
    v("friction", friction);
    v("mask", mask);
  }

 private:
  void PushTransform(PhysicsWorld& world) override;
  void PullTransform(PhysicsWorld& world) override;
  const Transform* WatchedTransform() const override;
  bool PullsPose() const override { return pulls_pose_; }
  void CreateBody();
  void DestroyBody();
  BodyKind WantedKind() const;
  ShapeDef ScaledShape(Vec3 world_scale) const;
  Vec3 ShapeOffset(Quat rotation) const;

  BodyId body_;
  BodyKind kind_ = BodyKind::Static;
  // The object's world placement when the body was last placed or read back.
  Vec3 synced_position_;
  Quat synced_rotation_;
  Vec3 synced_scale_;
  int synced_layer_ = 0;
  uint64_t synced_version_ = 0;  // world version of the transform at the last sync; 0 none
  bool pulls_pose_ = false;      // the body is dynamic: the simulation moves the object
};

}  // namespace engine::physics

namespace engine::scene_file {
template <>
struct EnumNames<physics::ColliderShape> {
  static constexpr std::pair<physics::ColliderShape, const char*> kNames[] = {
      {physics::ColliderShape::Box, "Box"},         {physics::ColliderShape::Sphere, "Sphere"},
      {physics::ColliderShape::Capsule, "Capsule"}, {physics::ColliderShape::Cylinder, "Cylinder"},
      {physics::ColliderShape::Plane, "Plane"},
  };
};
}  // namespace engine::scene_file
