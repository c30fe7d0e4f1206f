// Plain value types of the physics layer: handles, shapes, body settings, ray and trigger results.
// Nothing here names Bullet; the world translates these at its edge.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace engine::physics {

class Collider;

// Generational handle: `index` names a slot, `generation` the slot's occupant. A handle whose
// occupant was destroyed (or replaced) no longer matches and every call refuses it.
template <class Tag>
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names anything: a default handle is null
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const Handle&) const = default;
};

struct BodyTag {};
struct VehicleTag {};
struct CharacterTag {};
using BodyId = Handle<BodyTag>;
using VehicleId = Handle<VehicleTag>;
using CharacterId = Handle<CharacterTag>;

enum class BodyKind {
  Static,     // never moves by itself; SetTransform still places it
  Dynamic,    // moved by the simulation
  Kinematic,  // moved by the game (SetTransform or its velocity), pushes dynamic bodies
};

enum class ShapeKind { Box, Sphere, Capsule, Plane, Cylinder };

// Collision shape. Capsules and cylinders stand along the local Y axis; `height` is their
// full height, tip to tip (a capsule's height includes both caps and is at least 2 * radius).
struct ShapeDef {
  ShapeKind kind = ShapeKind::Box;
  Vec3 half_extents{0.5f, 0.5f, 0.5f};  // Box
  float radius = 0.5f;                  // Sphere, Capsule, Cylinder
  float height = 1.0f;                  // Capsule, Cylinder
  Vec3 normal{0, 1, 0};                 // Plane: points satisfy Dot(normal, p) = offset
  float offset = 0;                     // Plane

  static ShapeDef Box(Vec3 half_extents) { return {.kind = ShapeKind::Box, .half_extents = half_extents}; }
  static ShapeDef Sphere(float radius) { return {.kind = ShapeKind::Sphere, .radius = radius}; }
  static ShapeDef Capsule(float radius, float height) {
    return {.kind = ShapeKind::Capsule, .radius = radius, .height = height};
  }
  static ShapeDef Cylinder(float radius, float height) {
    return {.kind = ShapeKind::Cylinder, .radius = radius, .height = height};
  }
  // Planes are infinite and therefore always static.
  static ShapeDef Plane(Vec3 normal, float offset) {
    return {.kind = ShapeKind::Plane, .normal = normal, .offset = offset};
  }
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

struct BodyDef {
  BodyKind kind = BodyKind::Static;
  ShapeDef shape;
  Vec3 position;
  Quat rotation;
  float mass = 1.0f;  // Dynamic only
  float friction = 0.5f;
  float restitution = 0.0f;
  // Drag as game code means it: velocity loses about `drag` times itself per second
  // (v' = -drag * v), so 0 is none and 5 stops a body within about a second.
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = true;     // Dynamic only: false floats until pushed
  int layer = 0;               // 0..31: the body's own layer bit
  uint32_t mask = kAllLayers;  // layers this body collides with (both sides must agree)
  // A trigger reports bodies entering and leaving it and never pushes anything. Triggers
  // are placed like static or kinematic bodies; a Dynamic trigger is treated as Kinematic.
  bool is_trigger = false;
  uint64_t user = 0;  // the owner's opaque value, handed back in trigger events
};

// A placement in the world.
struct Pose {
  Vec3 position;
  Quat rotation;
};

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

struct RaycastHit {
  BodyId body;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  uint64_t user = 0;
  // Set by PhysicsModule::Raycast for the bodies of scene components; PhysicsWorld leaves them
  // null. `component` owns the body (a Collider, or the car's or walking player's controller);
  // `collider` is that component when it is a Collider.
  Collider* collider = nullptr;
  Component* component = nullptr;
  SceneObject* scene_object = nullptr;
};

enum class TriggerEventKind { Entered, Left };

// `trigger` and `other` may already be stale when the event is read (a body destroyed
// inside a trigger reports Left); the user values are copied in for that reason.
struct TriggerEvent {
  BodyId trigger;
  BodyId other;
  TriggerEventKind kind = TriggerEventKind::Entered;
  uint64_t trigger_user = 0;
  uint64_t other_user = 0;
};

}  // namespace engine::physics
