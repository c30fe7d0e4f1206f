// What a PhysicsWorld holds: the Bullet world, the slot tables and the trigger bookkeeping.
// Shared by the world, the vehicle and the character sources; never included by callers.
#pragma once

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/internal/slot_array.h"
#include "engine/physics/physics_world.h"

namespace engine::physics::internal {

class VehicleImpl;
class CharacterImpl;

enum class BodyRole { Plain, VehicleChassis, Character };

struct BodyRecord {
  BodyKind kind = BodyKind::Static;
  BodyRole role = BodyRole::Plain;
  bool trigger = false;
  int layer = 0;
  uint64_t user = 0;
  float drag = 0;
  float angular_drag = 0;
  Vec3 kinematic_velocity;  // a kinematic body's own motion, applied before each step
  Vec3 kinematic_spin;
  // Declared in teardown order reversed: the object goes first, then what it points at.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // shapes[0] is the body's shape
  std::unique_ptr<btDefaultMotionState> motion;           // kinematic bodies only
  std::unique_ptr<btRigidBody> rigid;
  std::unique_ptr<btPairCachingGhostObject> ghost;
  std::vector<BodyId> inside;  // triggers: bodies touching it after the last step, by index

  btCollisionObject* object() const {
    return rigid ? static_cast<btCollisionObject*>(rigid.get())
                 : static_cast<btCollisionObject*>(ghost.get());
  }
};

struct WorldState {
  explicit WorldState(const PhysicsSettings& settings);
  ~WorldState();
  WorldState(const WorldState&) = delete;
  WorldState& operator=(const WorldState&) = delete;

  // Logs a refusal naming `operation` when the id is stale.
  BodyRecord* Find(BodyId id, const char* operation);
  const BodyRecord* Find(BodyId id, const char* operation) const;
  // Creates a body around ready-made shapes (shapes[0] is the root).
  BodyId AddBody(const BodyDef& def, std::vector<std::unique_ptr<btCollisionShape>> shapes, BodyRole role);
  void RemoveBody(BodyId id);
  bool SetTransform(BodyRecord& record, Vec3 position, Quat rotation);
  void SetDrag(BodyRecord& record, float drag);
  void SetUseGravity(BodyRecord& record, bool use_gravity);
  static BodyId IdOf(const btCollisionObject* object);

  void SubStep();
  void NoteOtherMotion();
  void UpdateTriggers();

  PhysicsSettings settings;
  float accumulator = 0;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btGhostPairCallback> ghost_pairs;      // outlives the broadphase that calls it
  std::unique_ptr<btOverlapFilterCallback> pair_filter;  // the same
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  SlotArray<BodyRecord, BodyTag> bodies;
  SlotArray<std::unique_ptr<VehicleImpl>, VehicleTag> vehicles;
  SlotArray<std::unique_ptr<CharacterImpl>, CharacterTag> characters;
  std::vector<BodyId> triggers;
  std::vector<BodyId> kinematics;
  std::vector<TriggerEvent> events;
  std::vector<BodyId> scratch;  // reused per trigger per step
  // Goes up whenever something a walker's ground probe could meet may have changed: a body
  // added, removed or placed by code, a kinematic body moving, or any body but the one walker
  // awake in a step. A walker that has not moved either reuses its last probe.
  uint64_t change_count = 0;
  bool others_awake = false;  // after the last step

  // The last ray cast and its answer. The same ray in a world where nothing changed (the same
  // change count, and every walker exactly where it stood) meets the same body at the same
  // point: a still aim, cast every frame, is answered from here.
  struct RayMemo {
    bool valid = false;
    Vec3 origin, direction;
    float max_distance = 0;
    uint32_t layer_mask = 0;
    bool hit_triggers = false;
    uint64_t change_count = 0;
    std::vector<btTransform> walkers;
    bool hit = false;
    BodyId body;
    Vec3 point, normal;
    float distance = 0;
  };
  RayMemo ray_memo;
  bool RayMemoAnswers(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                      bool hit_triggers) const;
  // Notes a ray just cast; `hit` null when it met nothing.
  void NoteRay(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask, bool hit_triggers,
               const btCollisionWorld::ClosestRayResultCallback* hit);
};

}  // namespace engine::physics::internal
