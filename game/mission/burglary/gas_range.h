// How far the sleeping gas reaches, on each resident: the gas button is offered for a resident
// the player aims at from within `range` metres across the floor (from the resident's centre)
// with nothing solid in between. That is well outside the resident's catch zone, so a player
// walking in has time to see the button and use it; a ring on the floor marks the range while
// the resident is awake. Once the level's gas takes effect the resident sleeps: the ring goes,
// and the catch zone stays where it is but no longer calls the catch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine::physics {
class PhysicsModule;
}

class GasRange : public engine::Behaviour {
  SW_COMPONENT(GasRange)

  float range = 9.0f;  // metres across the floor from the resident's centre
  engine::Color ringColour{0.3f, 0.8f, 1.0f, 0.8f};
  int ringSegments = 72;
  std::string catchZone = "CatchZone";  // the child whose trigger catches the player
  // Layers that block the gas's way (walls, furniture): what the ring leaves out. The aim
  // passes its own mask.
  uint32_t blockingLayers = ~((1u << 8) | (1u << 9) | (1u << 11));

  void OnCreate() override;
  void OnDestroy() override;
  void Start() override;

  bool asleep() const { return asleep_; }
  // Distance across the floor from `point` to the resident's centre.
  float FloorDistance(engine::Vec3 point) const;
  // Awake, and `point` within range.
  bool Reaches(engine::Vec3 point) const;

  // The awake resident that a ray from `eye` along `direction` aims at within its range, with
  // nothing solid of `blocking_layers` before it; `aim_layers` are the layers the aim sees.
  // Null when there is none.
  static GasRange* Aimed(const engine::physics::PhysicsModule& physics, engine::Vec3 eye,
                         engine::Vec3 direction, uint32_t aim_layers, uint32_t blocking_layers);
  // The same, given what that ray (kLongestAim long, against the aim layers) already hit, so a
  // caller that casts it for its own use casts it once.
  static GasRange* Aimed(const engine::physics::PhysicsModule& physics, engine::Vec3 eye,
                         engine::Vec3 direction, const std::optional<engine::physics::RaycastHit>& aim_hit,
                         uint32_t blocking_layers);
  // The resident's chest is in plain view from `eye`: the first thing of `layers` on the way is
  // the resident itself (or nothing).
  bool SeenFrom(const engine::physics::PhysicsModule& physics, engine::Vec3 eye, uint32_t layers) const;
  // The GasRange on `object` or the nearest object above it.
  static GasRange* Of(engine::SceneObject* object);

  // Longest aim ray the gas check casts, in metres.
  static constexpr float kLongestAim = 30.0f;
  // Height above the resident's feet from which the ring's reach is tested.
  static constexpr float kViewHeight = 1.2f;

  template <class V>
  void Fields(V& v) {
    v("range", range);
    v("ringColour", ringColour);
    v("ringSegments", ringSegments);
    v("catchZone", catchZone);
    v("blockingLayers", blockingLayers);
  }

 private:
  void FallAsleep();
  void BuildRing();
  bool asleep_ = false;
  int gas_listener_ = 0;
  engine::Ref<engine::SceneObject> ring_;
};
