#include "engine/core/transform.h"

#include "engine/core/scene_object.h"

namespace engine {
namespace {
// World versions are unique across all transforms, so a parent replaced by another object
// at the same address can never pass for the one a child cached against.
uint64_t g_next_world_version = 1;  // main thread only
uint64_t g_read_only_pass = 0;      // the running read-only pass, 0 outside one
uint64_t g_next_pass = 1;
}  // namespace

Transform::ReadOnlyPass::ReadOnlyPass() : outer_(g_read_only_pass) {
  if (!outer_) g_read_only_pass = g_next_pass++;
}

Transform::ReadOnlyPass::~ReadOnlyPass() { g_read_only_pass = outer_; }

Transform* Transform::parent() const {
  SceneObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? &p->transform : nullptr;
}

const Transform::WorldCache& Transform::World() const {
  if (g_read_only_pass && world_.checked_in_pass == g_read_only_pass && world_.version != 0) return world_;
  world_.checked_in_pass = g_read_only_pass;
  const Transform* p = parent();
  const WorldCache* up = p ? &p->World() : nullptr;
  const uint64_t parent_version = up ? up->version : 0;
  WorldCache& c = world_;
  if (c.version != 0 && c.parent == p && c.parent_version == parent_version &&
      c.local_position == local_position && c.local_rotation == local_rotation &&
      c.local_scale == local_scale)
    return c;
  c.local_position = local_position;
  c.local_rotation = local_rotation;
  c.local_scale = local_scale;
  c.parent = p;
  c.parent_version = parent_version;
  // The same arithmetic as walking the chain each time, so cached and fresh values agree.
  const Mat4 local = LocalMatrix();
  c.matrix = up ? up->matrix * local : local;
  c.rotation = up ? (up->rotation * local_rotation).Normalized() : local_rotation;
  c.scale = up ? Scale(up->scale, local_scale) : local_scale;
  c.version = g_next_world_version++;
  return c;
}

Mat4 Transform::WorldMatrix() const { return World().matrix; }

Vec3 Transform::position() const {
  Transform* p = parent();
  return p ? p->World().matrix.TransformPoint(local_position) : local_position;
}

void Transform::SetPosition(Vec3 world) {
  Transform* p = parent();
  local_position = p ? p->World().matrix.Inverse().TransformPoint(world) : world;
  world_.checked_in_pass = 0;  // written inside a read-only pass: check again
}

Quat Transform::rotation() const { return World().rotation; }

void Transform::SetRotation(Quat world) {
  Transform* p = parent();
  local_rotation = p ? (p->World().rotation.Inverse() * world).Normalized() : world;
  world_.checked_in_pass = 0;
}

void Transform::SetPositionAndRotation(Vec3 world_position, Quat world_rotation) {
  SetPosition(world_position);
  SetRotation(world_rotation);
}

Vec3 Transform::lossy_scale() const { return World().scale; }

}  // namespace engine
