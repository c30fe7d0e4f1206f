// VehicleController: the drivable car on its root object. It builds a Vehicle from its fields
// when enabled in an active object (and removes it when not), drives it from the Throttle,
// Brake, Steer and Handbrake actions while it is enabled and accepts input, keeps the object on
// the chassis and the wheel objects on the wheels, and plays the engine sound while the engine
// runs. The controls are read right before each frame's physics steps, so those steps drive with
// this frame's input at any frame rate. Its object's origin is the chassis's centre of mass. Brake slows the
// car, then reverses it once it stands.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/vehicle.h"
#include "engine/scene_file/reflect.h"

namespace engine::physics {

class VehicleController : public Behaviour, private BodySync {
  SW_COMPONENT(VehicleController)

  // Chassis box (full size) and its centre's offset above the centre of mass.
  Vec3 chassisSize{1.8f, 0.9f, 4.2f};
  Vec3 chassisOffset{0, 0.25f, 0};
  float mass = 1200.0f;
  // Wheels: front right, front left, rear right, rear left, in the object's space (+z forward);
  // the front pair steers and the rear pair drives. Left empty, they are placed from the track
  // (distance between left and right), the wheelbase (front to rear) and wheelHeight.
  std::vector<Vec3> wheelPositions;
  float track = 1.6f;
  float wheelbase = 2.7f;
  float wheelHeight = -0.2f;
  float wheelRadius = 0.4f;
  float suspensionRestLength = 0.5f;
  float suspensionStiffness = 20.0f;
  float suspensionDamping = 2.3f;
  float suspensionCompression = 4.4f;
  float engineForce = 4000.0f;  // per driven wheel
  float brakeForce = 60.0f;     // per wheel
  float handbrakeForce = 120.0f;
  float maxSteer = 35.0f;  // degrees
  float maxSpeedKmh = 140.0f;
  // Optional visuals, in the wheels' order, that take the wheels' poses every frame.
  std::vector<Ref<SceneObject>> wheelObjects;
  // Optional; plays while the engine runs (give it a looping clip).
  Ref<audio::AudioSource> engineSound;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // ---- operations
  void StartEngine();
  void StopEngine();
  // A disabled controller neither drives nor steers and holds the brakes.
  void SetControllerEnabled(bool enabled);
  // Refusing input also lets go of what was held.
  void SetAcceptInput(bool accept);
  void SetDrag(float drag);
  void SetVelocity(Vec3 velocity);
  // Places the car (object and chassis) and clears its motion.
  void Teleport(Vec3 position, Quat rotation);
  // 0 buttons, 1 tilt, 2 steering wheel.
  void SetSteeringMode(int mode);

  // ---- state (kept while the car is inactive and applied when it is built again)
  Vec3 velocity() const;
  float drag() const { return drag_; }
  bool controller_enabled() const { return controller_enabled_; }
  bool accepts_input() const { return accept_input_; }
  bool engine_running() const { return engine_running_; }
  float speed_kmh() const;
  SteeringMode steering_mode() const { return steering_mode_; }
  // Null while the car is not in the world.
  Vehicle* vehicle() const;

  template <class V>
  void Fields(V& v) {
    v("chassisSize", chassisSize);
    v("chassisOffset", chassisOffset);
    v("mass", mass);
    v("wheelPositions", wheelPositions);
    v("track", track);
    v("wheelbase", wheelbase);
    v("wheelHeight", wheelHeight);
    v("wheelRadius", wheelRadius);
    v("suspensionRestLength", suspensionRestLength);
    v("suspensionStiffness", suspensionStiffness);
    v("suspensionDamping", suspensionDamping);
    v("suspensionCompression", suspensionCompression);
    v("engineForce", engineForce);
    v("brakeForce", brakeForce);
    v("handbrakeForce", handbrakeForce);
    v("maxSteer", maxSteer);
    v("maxSpeedKmh", maxSpeedKmh);
    v("steeringMode", steering_mode_);
    v("drag", drag_);
    v("controllerEnabled", controller_enabled_);
    v("acceptInput", accept_input_);
    v("wheelObjects", wheelObjects);
    v("engineSound", engineSound);
  }

 private:
  void PushTransform(PhysicsWorld& world) override;
  void PullTransform(PhysicsWorld& world) override;
  VehicleDef MakeDef() const;
  void ReadControls(Vehicle& v);
  void PlaceWheelObjects(const Vehicle& vehicle);
  void UpdateEngineSound();

  VehicleId id_;
  SteeringMode steering_mode_ = SteeringMode::Buttons;
  float drag_ = 0.01f;
  bool controller_enabled_ = true;
  bool accept_input_ = true;
  bool engine_running_ = false;
  Vec3 synced_position_;
  Quat synced_rotation_;
  // What the last read-back wrote: a pose, and the transform's world version just after. The
  // same pose onto an untouched transform would write the same values, so a resting car costs
  // no transform writes.
  struct Placed {
    Pose pose;
    uint64_t version = 0;  // 0: nothing written yet
  };
  // Writes `pose` to `t` unless `placed` says it holds it already.
  static void Place(Transform& t, const Pose& pose, Placed& placed);
  // Whether `t` is as `placed` left it.
  static bool Unmoved(const Transform& t, const Placed& placed);
  Placed placed_chassis_;
  std::vector<Placed> placed_wheels_;
  uint64_t placed_pose_count_ = 0;  // the vehicle's pose count when the poses were last placed
};

}  // namespace engine::physics

namespace engine::scene_file {
template <>
struct EnumNames<physics::SteeringMode> {
  static constexpr std::pair<physics::SteeringMode, const char*> kNames[] = {
      {physics::SteeringMode::Buttons, "Buttons"},
      {physics::SteeringMode::Tilt, "Tilt"},
      {physics::SteeringMode::SteeringWheel, "SteeringWheel"},
  };
};
}  // namespace engine::scene_file
