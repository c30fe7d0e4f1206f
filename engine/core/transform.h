// Position, rotation and scale of a scene object relative to its parent, with world
// values derived on demand. The world values are cached: a transform recomputes them only
// when its own local values, its parent or a transform above it changed since the last
// query (found by comparing the locals and the parent's change count on the way up).
// The locals are read as fields and written through the setters, which also list the
// transform as moved (MovedTransforms): a pass that follows many objects (the physics sync)
// visits only what moved, and what lies below it, instead of every object it follows.
#pragma once

#include <cstdint>
#include <vector>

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
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

 private:
  SceneObject* owner_;
  mutable Check check_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};

 public:
  // The locals, read-only; written with the setters below.
  const Vec3& local_position = local_position_;
  const Quat& local_rotation = local_rotation_;
  const Vec3& local_scale = local_scale_;
  void SetLocalPosition(Vec3 local) {
    local_position_ = local;
    Moved();
  }
  void SetLocalRotation(Quat local) {
    local_rotation_ = local;
    Moved();
  }
  void SetLocalScale(Vec3 local) {
    local_scale_ = local;
    Moved();
  }
  // Marks the transform moved without a local change: its parent changed.
  void Moved() {
    check_.checked_in_pass = 0;  // written inside a read-only pass: check again
    if (moved_index_ < 0) {
      moved_index_ = static_cast<int>(moved_.size());
      moved_.push_back(this);
    }
  }

  SceneObject* scene_object() const { return owner_; }
  Transform* parent() const;

  Mat4 LocalMatrix() const { return Mat4::TRS(local_position_, local_rotation_, local_scale_); }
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

  // Every transform written (or reparented) since the list was last taken, once each; those
  // destroyed since leave it. Main thread only.
  static const std::vector<Transform*>& MovedTransforms() { return moved_; }
  // Takes the list: empties it and counts up MovedGeneration(). A reader that took the list
  // last and finds the generation where it left it has seen every move since.
  static void TakeMovedTransforms();
  static uint64_t MovedGeneration() { return moved_generation_; }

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
  int moved_index_ = -1;                       // in moved_, or -1
  static inline uint64_t read_only_pass_ = 0;  // the running read-only pass, 0 outside one (main thread)
  static inline std::vector<Transform*> moved_;
  static inline uint64_t moved_generation_ = 1;
};

}  // namespace engine
