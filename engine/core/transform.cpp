/*
 * Derives world matrix, rotation and scale from local values and the parent chain, caching them
 * per transform. Setters do not invalidate descendants; World() compares local values, parent
 * pointer and parent version on each read and recomputes on a mismatch. A ReadOnlyPass shortens
 * this to one check per transform.
 */
#include "engine/core/transform.h"

#include "engine/core/scene_object.h"

namespace engine {
namespace {
// World versions are unique across all transforms, so a parent replaced by another object
// at the same address can never pass for the one a child cached against.
uint64_t g_next_world_version = 1;  // main thread only
uint64_t g_next_pass = 1;
}  // namespace

// A nested pass keeps the outer id, and the destructor restores it, with 0 meaning no pass. Local
// values and parents must not change during a pass, since transforms already checked return their
// cache unexamined.
Transform::ReadOnlyPass::ReadOnlyPass() : outer_(read_only_pass_) {
  if (!outer_) read_only_pass_ = g_next_pass++;
}

Transform::ReadOnlyPass::~ReadOnlyPass() { read_only_pass_ = outer_; }

Transform::~Transform() {
  if (moved_index_ < 0) return;
  Transform* last = moved_.back();
  // Fills the gap with the last entry: removing A from [A, B, C] leaves [C, B]. Order is not kept.
  moved_[static_cast<size_t>(moved_index_)] = last;
  last->moved_index_ = moved_index_;
  moved_.pop_back();
}

void Transform::TakeMovedTransforms() {
  for (Transform* t : moved_) t->moved_index_ = -1;
  moved_.clear();
  ++moved_generation_;
}

Transform* Transform::parent() const {
  SceneObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? &p->transform : nullptr;
}

const Transform::WorldCache& Transform::World() const {
  Check& k = check_;
  if (read_only_pass_ && k.checked_in_pass == read_only_pass_ && k.version != 0) return world_;
  k.checked_in_pass = read_only_pass_;
  const Transform* p = parent();
  const WorldCache* up = nullptr;
  uint64_t parent_version = 0;
  if (p) {
    // The parent is brought up to date first, so the version read next is current.
    up = &p->World();
    parent_version = p->check_.version;
  }
  WorldCache& c = world_;
  if (k.version != 0 && k.parent == p && k.parent_version == parent_version &&
      c.local_position == local_position_ && c.local_rotation == local_rotation_ &&
      c.local_scale == local_scale_)
    return c;
  c.local_position = local_position_;
  c.local_rotation = local_rotation_;
  c.local_scale = local_scale_;
  k.parent = p;
  k.parent_version = parent_version;
  // The same arithmetic as walking the chain each time, so cached and fresh values agree.
  const Mat4 local = LocalMatrix();
  c.matrix = up ? up->matrix * local : local;
  c.rotation = up ? (up->rotation * local_rotation_).Normalized() : local_rotation_;
  c.scale = up ? Scale(up->scale, local_scale_) : local_scale_;
  // A new version makes children recompute on their next read: one that stored parent version 7
  // sees 12 and no longer matches.
  k.version = g_next_world_version++;
  return c;
}

Mat4 Transform::WorldMatrix() const { return World().matrix; }

Vec3 Transform::position() const {
  Transform* p = parent();
  return p ? p->World().matrix.TransformPoint(local_position_) : local_position_;
}

void Transform::SetPosition(Vec3 world) {
  Transform* p = parent();
  // Under an unrotated, unscaled parent at x = 10, a world x of 12 is stored as 2.
  local_position_ = p ? p->World().matrix.Inverse().TransformPoint(world) : world;
  Moved();
}

Quat Transform::rotation() const { return World().rotation; }

void Transform::SetRotation(Quat world) {
  Transform* p = parent();
  local_rotation_ = p ? (p->World().rotation.Inverse() * world).Normalized() : world;
  Moved();
}

void Transform::SetPositionAndRotation(Vec3 world_position, Quat world_rotation) {
  SetPosition(world_position);
  SetRotation(world_rotation);
}

Vec3 Transform::lossy_scale() const { return World().scale; }

}  // namespace engine
