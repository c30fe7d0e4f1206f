// The walking capsule behind the Character interface: a dynamic capsule that cannot tip over,
// whose horizontal velocity is set from the walking input and whose ground is probed by a sweep.
#pragma once

#include <memory>

#include "engine/physics/character.h"
#include "engine/physics/internal/world_state.h"

namespace engine::physics::internal {

class CharacterImpl final : public Character {
 public:
  CharacterImpl(WorldState& state, BodyId body, const CharacterDef& def);
  CharacterImpl(const CharacterImpl&) = delete;
  CharacterImpl& operator=(const CharacterImpl&) = delete;

  void PreStep();
  void PostStep() {
    HoldAtRest();
    ProbeGround(/*may_reuse=*/true);
  }
  const btRigidBody* rigid() const { return body_; }

  void SetMoveInput(float forward, float right, float yaw_degrees) override;
  void Jump() override { jump_requested_ = true; }
  void SetWalkSpeed(float metres_per_second) override;
  float walk_speed() const override { return walk_speed_; }
  float yaw_degrees() const override { return yaw_; }
  Vec3 position() const override;
  Vec3 velocity() const override;
  bool grounded() const override { return grounded_; }
  void Teleport(Vec3 feet, float yaw_degrees) override;
  BodyId body() const override { return body_id_; }

 private:
  // Sweeps for the ground below; with `may_reuse`, a walker that has hardly moved in a world
  // where nothing else changed (WorldState::change_count) keeps the last sweep's answer.
  void ProbeGround(bool may_reuse = false);
  // A walker standing on the ground with no input, in a world where nothing else changed, is
  // put back where it came to rest after each step: left to the solver it creeps by nanometres
  // a step, and everything that follows it (its camera, the aim's ray) would move with it.
  void HoldAtRest();

  WorldState& state_;
  BodyId body_id_;
  btRigidBody* body_;
  std::unique_ptr<btSphereShape> probe_;
  float radius_;
  float height_;
  float walk_speed_;
  float jump_speed_;
  float air_control_;
  float min_ground_normal_y_;
  uint32_t mask_;
  float forward_ = 0;
  float right_ = 0;
  float yaw_ = 0;
  bool jump_requested_ = false;
  bool grounded_ = false;
  // The last sweep: where it started from, the world's change count then, and what it found.
  btVector3 probed_from_{0, 0, 0};
  uint64_t probed_change_count_ = 0;
  bool probed_ = false;
  bool ground_hit_ = false;  // solid ground with a walkable slope
  // Where it came to rest, and the world's change count then (see HoldAtRest).
  bool resting_ = false;
  btTransform rest_place_;
  uint64_t rest_change_count_ = 0;
};

}  // namespace engine::physics::internal
