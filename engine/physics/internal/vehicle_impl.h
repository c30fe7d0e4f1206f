// The car behind the Vehicle interface: a btRaycastVehicle whose wheel rays skip triggers.
#pragma once

#include <memory>

#include "engine/physics/internal/world_state.h"
#include "engine/physics/vehicle.h"

namespace engine::physics::internal {

// Wheel rays: nearest hit on the wheel layers, never the car itself, never a trigger.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btCollisionWorld* world, const btCollisionObject* chassis, uint32_t mask)
      : world_(world), chassis_(chassis), mask_(mask) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld* world_;
  const btCollisionObject* chassis_;
  uint32_t mask_;
};

class VehicleImpl final : public Vehicle {
 public:
  VehicleImpl(WorldState& state, BodyId chassis, const VehicleDef& def);
  VehicleImpl(const VehicleImpl&) = delete;
  VehicleImpl& operator=(const VehicleImpl&) = delete;

  // Turns the held input into engine force, brakes and steering and applies the wheels'
  // suspension and friction, ahead of the step.
  void PreStep(float dt);
  void PostStep();

  void StartEngine() override {
    engine_ = true;
    Wake();
  }
  void StopEngine() override { engine_ = false; }
  bool engine_running() const override { return engine_; }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    Wake();
  }
  bool enabled() const override { return enabled_; }
  void SetAcceptInput(bool accept) override;
  bool accepts_input() const override { return accept_input_; }
  void SetInput(const VehicleInput& input) override;
  VehicleInput input() const override { return input_; }
  void SetSteeringMode(SteeringMode mode) override { mode_ = mode; }
  SteeringMode steering_mode() const override { return mode_; }
  void SetTuning(const VehicleTuning& tuning) override;
  const VehicleTuning& tuning() const override { return tuning_; }
  void SetDrag(float drag) override;
  float drag() const override;
  void SetVelocity(Vec3 velocity) override;
  Vec3 velocity() const override;
  float speed_kmh() const override;
  Pose chassis_pose() const override;
  void Teleport(const Pose& pose) override;
  int wheel_count() const override;
  Pose wheel_pose(int wheel) const override;
  bool wheel_on_ground(int wheel) const override;
  float steer_degrees() const override { return steer_ * tuning_.max_steer_degrees; }
  BodyId chassis() const override { return chassis_; }
  bool resting() const override { return !body_->isActive(); }
  uint64_t pose_count() const override { return pose_count_; }

 private:
  void ApplyWheelTuning();
  // Whether the car rests this step (asleep in Bullet, nothing asking it to move); wakes it
  // when its input asks.
  bool Resting();
  void Wake();
  void UpdateWheels(float dt);
  bool ValidWheel(int wheel) const;

  WorldState& state_;
  BodyId chassis_;
  btRigidBody* body_;
  std::unique_ptr<WheelRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  std::array<WheelDef, 4> wheels_;
  VehicleTuning tuning_;
  SteeringMode mode_;
  VehicleInput input_;
  bool engine_ = false;
  bool enabled_ = true;
  bool accept_input_ = true;
  float steer_ = 0;  // -1..1 of full lock, positive right
  bool resting_ = false;
  uint64_t pose_count_ = 1;
};

}  // namespace engine::physics::internal
