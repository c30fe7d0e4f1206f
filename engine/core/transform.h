// Position, rotation and scale of a scene object relative to its parent, with world
// values derived on demand. The world values are cached: a transform recomputes them only
// when its own local values, its parent or a transform above it changed since the last
// query (found by comparing the locals and the parent's change count on the way up, so
// code may keep writing the local fields directly).
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

class Transform {
  // The fields the per-pass check reads come first, beside the locals, so that checking an
  // unmoved transform touches as little memory as possible; the derived values come last.
  struct Check {
    uint64_t checked_in_pass = 0;
    uint64_t version = 0;  // 0: never computed
    uint64_t parent_version = 0;
    const Transform* parent = nullptr;
  };

 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}

 private:
  SceneObject* owner_;
  mutable Check check_;

 public:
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

  // Goes up by one each time this transform's world values change; a caller that keeps the
  // count it saw knows without recomputing anything whether the object moved since.
  uint64_t world_version() const {
    // Checked already in this read-only pass: the common case of the physics sync, inline.
    if (!(read_only_pass_ && check_.checked_in_pass == read_only_pass_ && check_.version != 0)) World();
    return check_.version;
  }

  // While one of these lives, no transform is written (a pass that only reads, such as the
  // physics sync of every collider): each transform checks its locals once in the pass, and
  // siblings stop re-checking their shared parents.
  class ReadOnlyPass {
   public:
    ReadOnlyPass();
    ~ReadOnlyPass();
    ReadOnlyPass(const ReadOnlyPass&) = delete;
    ReadOnlyPass& operator=(const ReadOnlyPass&) = delete;

   private:
    uint64_t outer_;
  };

 private:
  // The locals the world values were computed from, then the world values.
  struct WorldCache {
    Vec3 local_position{};
    Quat local_rotation{};
    Vec3 local_scale{};
    Mat4 matrix{};
    Quat rotation{};
    Vec3 scale{};
  };
  const WorldCache& World() const;

  mutable WorldCache world_;
  static inline uint64_t read_only_pass_ = 0;  // the running read-only pass, 0 outside one (main thread)
};

}  // namespace engine
