// The walking player's body: an upright capsule that walks where it is told, falls with gravity,
// is stopped by walls and pushed by the car. Obtained from PhysicsWorld::GetCharacter.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine::physics {

struct CharacterDef {
  Vec3 position;  // the point between the feet (bottom of the capsule)
  float yaw_degrees = 0;
  float radius = 0.35f;
  float height = 1.8f;  // tip to tip
  float mass = 70.0f;
  float walk_speed = 4.0f;          // metres per second at full input
  float jump_speed = 5.0f;          // upward speed given by Jump()
  float air_control = 0.2f;         // fraction of the walking change applied per step while airborne
  float max_slope_degrees = 50.0f;  // steeper ground does not count as ground
  int layer = 0;
  uint32_t mask = kAllLayers;
  uint64_t user = 0;
};

class Character {
 public:
  virtual ~Character() = default;

  // forward and right in -1..1 relative to facing `yaw_degrees` (0 faces +z, 90 faces +x);
  // the input holds until changed.
  virtual void SetMoveInput(float forward, float right, float yaw_degrees) = 0;
  // Jumps at the next step if standing on ground; otherwise does nothing.
  virtual void Jump() = 0;
  virtual void SetWalkSpeed(float metres_per_second) = 0;
  virtual float walk_speed() const = 0;
  virtual float yaw_degrees() const = 0;

  virtual Vec3 position() const = 0;  // feet
  virtual Vec3 velocity() const = 0;
  virtual bool grounded() const = 0;
  // Puts the feet at `feet`, facing `yaw_degrees`, at rest.
  virtual void Teleport(Vec3 feet, float yaw_degrees) = 0;
  virtual BodyId body() const = 0;
};

}  // namespace engine::physics
