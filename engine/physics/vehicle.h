// The drivable car: a box chassis on four ray-cast wheels, with engine, brakes and three ways
// of turning steering input into a wheel angle. Obtained from PhysicsWorld::GetVehicle.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine::physics {

// How steering input becomes the front wheels' angle. Values match the saved "Controls" setting.
enum class SteeringMode {
  Buttons = 0,        // digital left/right (-1, 0, 1): the angle eases in and back
  Tilt = 1,           // device tilt -1..1, analog, with a small dead zone
  SteeringWheel = 2,  // on-screen wheel -1..1 (see SteerFromWheelAngle), analog and direct
};

// Driving and suspension tuning. Forces in newtons; brake values are Bullet's per-wheel
// brake impulses (about the wheel's share of the car's mass times the speed it removes per step).
struct VehicleTuning {
  float engine_force = 4000.0f;   // per driven wheel at full throttle
  float reverse_force = 2000.0f;  // per driven wheel at full reverse
  float max_speed_kmh = 140.0f;
  float max_reverse_kmh = 30.0f;
  float brake_force = 60.0f;       // per wheel at brake 1 (or reverse throttle while rolling forward)
  float handbrake_force = 120.0f;  // per non-steered wheel
  float hold_brake = 150.0f;       // every wheel while the vehicle is disabled
  float rolling_brake = 2.0f;      // per wheel when coasting, so a released car rolls to a stop
  float max_steer_degrees = 35.0f;
  float steer_speed = 2.5f;         // Buttons: fraction of full lock gained per second
  float steer_return_speed = 4.0f;  // Buttons: fraction of full lock lost per second when released
  float tilt_dead_zone = 0.08f;     // Tilt: inputs below this read as straight ahead
  float suspension_stiffness = 20.0f;
  float suspension_compression = 4.4f;
  float suspension_damping = 2.3f;
  float max_suspension_travel_cm = 50.0f;
  float max_suspension_force = 20000.0f;
  float friction_slip = 2.5f;   // grip; about the lateral acceleration in g before sliding
  float roll_influence = 0.1f;  // below 1 keeps the car from tipping in hard turns
};

struct WheelDef {
  Vec3 connection;  // where the suspension meets the chassis, in chassis space (+z forward)
  float radius = 0.4f;
  float suspension_rest_length = 0.5f;
  float friction_slip = -1.0f;  // below 0: VehicleTuning::friction_slip
  bool steered = false;
  bool driven = false;
};

struct VehicleDef {
  Vec3 position;  // of the chassis body's centre of mass
  Quat rotation;
  Vec3 chassis_half_extents{0.9f, 0.45f, 2.1f};
  // Box centre relative to the centre of mass; a raised box is a lowered centre of mass.
  Vec3 chassis_offset{0, 0.25f, 0};
  float mass = 1200.0f;
  float friction = 0.5f;
  float drag = 0.01f;
  int layer = 0;
  uint32_t mask = kAllLayers;
  uint32_t wheel_mask = kAllLayers;  // layers the wheels stand on; triggers never count
  uint64_t user = 0;
  std::array<WheelDef, 4> wheels{{
      {.connection = {0.8f, -0.2f, 1.35f}, .steered = true},
      {.connection = {-0.8f, -0.2f, 1.35f}, .steered = true},
      {.connection = {0.8f, -0.2f, -1.35f}, .driven = true},
      {.connection = {-0.8f, -0.2f, -1.35f}, .driven = true},
  }};
  VehicleTuning tuning;
  SteeringMode steering_mode = SteeringMode::Buttons;
};

struct VehicleInput {
  float throttle = 0;  // -1 (reverse) .. 1
  float steer = 0;     // -1 (left) .. 1 (right)
  float brake = 0;     // 0..1
  bool handbrake = false;
};

// Steer value for an on-screen wheel turned `wheel_degrees` of at most `max_wheel_degrees`
// (clockwise positive), for SteeringMode::SteeringWheel.
float SteerFromWheelAngle(float wheel_degrees, float max_wheel_degrees);

class Vehicle {
 public:
  virtual ~Vehicle() = default;

  // Until started, throttle does nothing (brakes and steering still work).
  virtual void StartEngine() = 0;
  virtual void StopEngine() = 0;
  virtual bool engine_running() const = 0;
  // A disabled vehicle neither drives nor steers, and holds its brakes.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;
  // While input is refused, SetInput is ignored and the held input is cleared.
  virtual void SetAcceptInput(bool accept) = 0;
  virtual bool accepts_input() const = 0;
  virtual void SetInput(const VehicleInput& input) = 0;
  virtual VehicleInput input() const = 0;
  virtual void SetSteeringMode(SteeringMode mode) = 0;
  virtual SteeringMode steering_mode() const = 0;
  virtual void SetTuning(const VehicleTuning& tuning) = 0;
  virtual const VehicleTuning& tuning() const = 0;

  // The chassis body's drag (BodyDef::drag meaning) and velocity.
  virtual void SetDrag(float drag) = 0;
  virtual float drag() const = 0;
  virtual void SetVelocity(Vec3 velocity) = 0;
  virtual Vec3 velocity() const = 0;
  // Signed speed along the car's forward axis (negative while reversing).
  virtual float speed_kmh() const = 0;

  virtual Pose chassis_pose() const = 0;
  // Places the car and clears its motion (parking it somewhere).
  virtual void Teleport(const Pose& pose) = 0;
  virtual int wheel_count() const = 0;
  // Wheel centre and orientation (spin and steering included), for drawing the wheels.
  virtual Pose wheel_pose(int wheel) const = 0;
  virtual bool wheel_on_ground(int wheel) const = 0;
  // Current front wheel angle in degrees; positive turns right.
  virtual float steer_degrees() const = 0;
  virtual BodyId chassis() const = 0;
  // True while the car rests: it has stood still a while with nothing asking it to move, and a
  // step costs it nothing. Input, a push or any of the calls above that move it wake it.
  virtual bool resting() const = 0;
  // Goes up whenever the chassis or a wheel may have moved (a step it was awake in, a wake-up,
  // a teleport): a caller that kept the count it saw knows the poses above are the same.
  virtual uint64_t pose_count() const = 0;
};

}  // namespace engine::physics
