#include "engine/core/transform.h"

#include "engine/core/scene_object.h"

namespace engine {

Transform* Transform::parent() const {
  SceneObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? &p->transform : nullptr;
}

Mat4 Transform::WorldMatrix() const {
  Mat4 local = LocalMatrix();
  Transform* p = parent();
  return p ? p->WorldMatrix() * local : local;
}

Vec3 Transform::position() const {
  Transform* p = parent();
  return p ? p->WorldMatrix().TransformPoint(local_position) : local_position;
}

void Transform::SetPosition(Vec3 world) {
  Transform* p = parent();
  local_position = p ? p->WorldMatrix().Inverse().TransformPoint(world) : world;
}

Quat Transform::rotation() const {
  Transform* p = parent();
  return p ? (p->rotation() * local_rotation).Normalized() : local_rotation;
}

void Transform::SetRotation(Quat world) {
  Transform* p = parent();
  local_rotation = p ? (p->rotation().Inverse() * world).Normalized() : world;
}

void Transform::SetPositionAndRotation(Vec3 world_position, Quat world_rotation) {
  SetPosition(world_position);
  SetRotation(world_rotation);
}

Vec3 Transform::lossy_scale() const {
  Transform* p = parent();
  return p ? Scale(p->lossy_scale(), local_scale) : local_scale;
}

}  // namespace engine
