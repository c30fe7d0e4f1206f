// The engine's physics module: the running engine's PhysicsWorld, stepped in the physics phase
// of every frame, and the bookkeeping that ties its bodies to scene components (Collider,
// VehicleController, FirstPersonController). Each frame it
//   1. places bodies whose scene object was moved by code since the last step,
//   2. steps the world with the frame's scaled time (a paused game does not simulate),
//   3. writes the simulated poses back to the objects' transforms,
//   4. hands the step's trigger enter and leave events to the behaviours on both objects.
// A body's user value is its owning component's instance id; events and ray hits find the
// component through the module's table, so a component that is gone is simply not found.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

// What the module asks of a component that owns a body.
class BodySync {
 public:
  virtual ~BodySync() = default;
  // Before the step: if the scene object was moved since the last sync, place the body there.
  virtual void PushTransform(PhysicsWorld& world) = 0;
  // After the steps: the simulated pose onto the scene object (bodies the simulation moves).
  virtual void PullTransform(PhysicsWorld& world) = 0;
  // The transform whose world placement (with its object's layer) is all PushTransform looks
  // at: while neither changed since the last call, the module skips the call. Null: every step.
  virtual const Transform* WatchedTransform() const { return nullptr; }
  // Whether PullTransform has anything to write for the body as it is now. Asked when the
  // body is tracked; a body that changes kind is tracked again.
  virtual bool PullsPose() const { return true; }
};

class PhysicsModule : public EngineModule {
 public:
  explicit PhysicsModule(Engine& engine);
  ~PhysicsModule() override;
  PhysicsModule(const PhysicsModule&) = delete;
  PhysicsModule& operator=(const PhysicsModule&) = delete;

  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  // Nearest hit among bodies on the layers in `layer_mask` (LayerBit(layer) bits), with the
  // hit component and scene object filled in. Triggers are skipped unless `hit_triggers`.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                    uint32_t layer_mask = kAllLayers, bool hit_triggers = false) const;
  std::optional<RaycastHit> Raycast(const Ray& ray, float max_distance, uint32_t layer_mask = kAllLayers,
                                    bool hit_triggers = false) const {
    return Raycast(ray.origin, ray.direction, max_distance, layer_mask, hit_triggers);
  }

  // ---- used by the components that own bodies
  // `owner` has a body whose user value is owner.instance_id(); `sync` is called each frame
  // (PushTransform only when its watched transform moved). Called again after a rebuild.
  void Track(Component& owner, BodySync& sync);
  // The body is gone. Events it left in the queue are still delivered while `owner` lives.
  void Untrack(Component& owner);
  // The live component owning the body with this user value; null when it is gone.
  Component* FindOwner(uint64_t user) const;

  // The physics phase's work; the module's hook calls it once per frame.
  void StepFrame(float scaled_dt);

 private:
  struct Entry {
    Ref<Component> owner;
    BodySync* sync = nullptr;
    bool tracked = false;  // false: body removed, kept until its queued events are delivered
  };

  // One tracked body as the push pass sees it: most bodies never move, so the pass reads only
  // this slot and the watched transform (and its parents') cached world version.
  struct PushSlot {
    Entry* entry = nullptr;
    const Transform* watched = nullptr;   // null: push every step
    const SceneObject* object = nullptr;  // the watched transform's, whose layer the slot follows
    uint64_t seen_version = 0;            // the watched transform's world version after the last push
    int seen_layer = -1;
    uint32_t next_same = kNoSlot;  // the next slot watching the same transform
  };
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  // Pushes the slot's body when its transform or layer changed since its last push.
  void CheckSlot(PushSlot& slot);
  // The slots a frame must check when only the transforms listed as moved (and what lies
  // below them) can have moved or changed layer: theirs, and the ones that push every step.
  void CollectDueSlots();

  void DispatchTriggerEvents();
  // The entries in the table's order, as flat lists the per-frame passes walk: all of them,
  // the tracked ones for the push pass, and the tracked ones whose pose is read back (rebuilt
  // after any body was tracked or untracked; map nodes never move, so the pointers stay good).
  void RebuildLists();
  const std::vector<std::pair<uint64_t, Entry*>>& Ordered();

  Engine& engine_;
  PhysicsWorld world_;
  std::map<uint64_t, Entry> entries_;  // by user value, so creation order
  std::vector<std::pair<uint64_t, Entry*>> ordered_;
  std::vector<PushSlot> pushes_;
  std::vector<Entry*> pulls_;
  // The first push slot watching each transform (the rest follow PushSlot::next_same).
  std::unordered_map<const Transform*, uint32_t> slot_of_;
  // Transform::MovedGeneration() when this module last took the moved list; any other value
  // means someone else took it since, and every slot is checked.
  uint64_t moved_generation_ = 0;
  std::vector<uint32_t> unwatched_;       // the slots that push every step
  std::vector<uint32_t> due_;             // scratch of the push pass
  std::vector<const SceneObject*> walk_;  // the same
  bool ordered_stale_ = true;
  bool untracked_waiting_ = false;  // an untracked entry waits to be erased after its events
  int hook_ = 0;
};

// The running engine's physics module (created on first use). Needs a current engine.
PhysicsModule& GetPhysics();
// The same, or null when no engine exists (components use it, so that a scene without an
// engine just has no physics).
PhysicsModule* CurrentPhysics();

// Registers Collider, RigidBody, VehicleController and FirstPersonController for scene files,
// with their fields and operations. Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace engine::physics
