// The physics world: rigid bodies, trigger volumes, ray casts, the car and the walking capsule,
// stepped at a fixed rate. Bullet stays inside; callers see handles and plain values only.
// Main thread only. Stale handles are refused: setters return false, getters a zero value,
// and both log a warning.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/character.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/vehicle.h"

namespace engine::physics {

namespace internal {
struct WorldState;
}

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  float fixed_dt = 1.0f / 60.0f;
  // At most this many fixed steps per Step(); time beyond that is dropped so a slow frame
  // cannot snowball into ever more steps.
  int max_substeps = 4;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Adds frame time and runs the fixed steps now due; returns how many ran. Trigger events of
  // those steps wait in the queue for DrainTriggerEvents().
  int Step(float frame_dt);
  // Runs exactly one fixed step regardless of the accumulator.
  void StepFixed();
  // One fixed step of Bullet's own world alone, without what this world adds around it
  // (vehicles, characters, kinematic targets, triggers): the floor the benchmarks hold a
  // step of the same bodies against.
  void StepBulletOnly();
  float fixed_dt() const;
  void SetGravity(Vec3 gravity);

  // Bodies. The handle of a vehicle's chassis or a character's capsule can be read with every
  // getter and setter here, but only DestroyVehicle / DestroyCharacter remove them.
  BodyId CreateBody(const BodyDef& def);
  bool DestroyBody(BodyId id);
  bool IsValid(BodyId id) const;
  BodyKind GetKind(BodyId id) const;
  bool IsTrigger(BodyId id) const;
  uint64_t GetUserValue(BodyId id) const;
  bool SetUserValue(BodyId id, uint64_t user);
  int GetLayer(BodyId id) const;
  Vec3 GetPosition(BodyId id) const;
  Quat GetRotation(BodyId id) const;
  Pose GetPose(BodyId id) const;
  bool SetPosition(BodyId id, Vec3 position);
  bool SetRotation(BodyId id, Quat rotation);
  // Teleport: the body is placed at once, keeping its velocity.
  bool SetTransform(BodyId id, Vec3 position, Quat rotation);
  Vec3 GetLinearVelocity(BodyId id) const;
  Vec3 GetAngularVelocity(BodyId id) const;  // radians per second
  // Dynamic and kinematic bodies only (a kinematic body then moves by that velocity each step).
  bool SetLinearVelocity(BodyId id, Vec3 velocity);
  bool SetAngularVelocity(BodyId id, Vec3 radians_per_second);
  float GetDrag(BodyId id) const;
  bool SetDrag(BodyId id, float drag);
  // Dynamic bodies only; the others never fall anyway.
  bool GetUseGravity(BodyId id) const;
  bool SetUseGravity(BodyId id, bool use_gravity);
  int body_count() const;

  // Nearest hit along the ray among bodies whose layer bit is in `layer_mask`. Triggers are
  // skipped unless `hit_triggers`. A zero direction or non-positive distance hits nothing.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                    uint32_t layer_mask = kAllLayers, bool hit_triggers = false) const;
  std::optional<RaycastHit> Raycast(const Ray& ray, float max_distance, uint32_t layer_mask = kAllLayers,
                                    bool hit_triggers = false) const {
    return Raycast(ray.origin, ray.direction, max_distance, layer_mask, hit_triggers);
  }

  // Enter and leave events since the last call, in the order the steps produced them. A body
  // destroyed while inside a trigger reports Left at once; a destroyed trigger is forgotten
  // without events.
  std::vector<TriggerEvent> DrainTriggerEvents();

  VehicleId CreateVehicle(const VehicleDef& def);
  bool DestroyVehicle(VehicleId id);
  // Null for a stale id. The pointer lives until DestroyVehicle; do not keep it across frames.
  Vehicle* GetVehicle(VehicleId id);
  const Vehicle* GetVehicle(VehicleId id) const;

  CharacterId CreateCharacter(const CharacterDef& def);
  bool DestroyCharacter(CharacterId id);
  Character* GetCharacter(CharacterId id);
  const Character* GetCharacter(CharacterId id) const;

 private:
  std::unique_ptr<internal::WorldState> state_;
};

}  // namespace engine::physics
