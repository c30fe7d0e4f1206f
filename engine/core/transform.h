// Position, rotation and scale of a scene object relative to its parent, with world
// values derived on demand by walking up the tree.
#pragma once

#include "engine/core/math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}

  Vec3 local_position{};
  Quat local_rotation{};
  Vec3 local_scale{1, 1, 1};

  SceneObject* scene_object() const { return owner_; }
  Transform* parent() const;

  Mat4 LocalMatrix() const { return Mat4::TRS(local_position, local_rotation, local_scale); }
  Mat4 WorldMatrix() const;

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  void SetPositionAndRotation(Vec3 world_position, Quat world_rotation);
  Vec3 euler_angles() const { return rotation().ToEuler(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Vec3 lossy_scale() const;

  Vec3 forward() const { return rotation().Rotate({0, 0, 1}); }
  Vec3 right() const { return rotation().Rotate({1, 0, 0}); }
  Vec3 up() const { return rotation().Rotate({0, 1, 0}); }

  Vec3 TransformPoint(Vec3 local) const { return WorldMatrix().TransformPoint(local); }

 private:
  SceneObject* owner_;
};

}  // namespace engine
