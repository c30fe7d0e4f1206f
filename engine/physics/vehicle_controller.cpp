// VehicleController: the car component over the physics layer's Vehicle.
#include "engine/physics/vehicle_controller.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"

namespace engine::physics {

// Creates the car in the physics world from the component's fields and keeps object and chassis in
// step. OnEnable builds it with MakeDef and then applies the state a definition can't carry.
// PushTransform runs ahead of the physics steps, handing over the controls and any outside move of
// the object; PullTransform copies the resulting poses back to the object and wheel objects. The
// synced pair holds the last pose both sides agreed on, which tells an outside move from the car's
// own. Setters store their value first, so it survives while no vehicle exists, and the vehicle is
// looked up by id on each use.
Vehicle* VehicleController::vehicle() const {
  if (id_.IsNull()) return nullptr;
  PhysicsModule* physics = CurrentPhysics();
  return physics ? physics->world().GetVehicle(id_) : nullptr;
}

// Sizes, masses and tuning are read from the fields only here, so a field changed while the car
// exists takes effect at the next OnEnable. Tuning values without a field, such as reverse_force,
// keep the VehicleTuning defaults.
VehicleDef VehicleController::MakeDef() const {
  VehicleDef def;
  def.position = transform().position();
  def.rotation = transform().rotation();
  def.chassis_half_extents = chassisSize * 0.5f;
  def.chassis_offset = chassisOffset;
  def.mass = mass;
  def.drag = drag_;
  def.layer = scene_object()->layer;
  def.user = instance_id();

  std::array<Vec3, 4> at;
  if (wheelPositions.size() == at.size()) {
    std::copy(wheelPositions.begin(), wheelPositions.end(), at.begin());
  } else {
    if (!wheelPositions.empty())
      LogWarning("VehicleController on " + scene_object()->Path() +
                 ": wheelPositions needs 4 entries; placing the wheels from track and wheelbase");
    // With track 1.6, wheelbase 2.7 and wheelHeight -0.2 the front right wheel lands at (0.8,
    // -0.2, 1.35) and the rear left at (-0.8, -0.2, -1.35).
    const float x = track * 0.5f, z = wheelbase * 0.5f;
    at = {Vec3{x, wheelHeight, z}, Vec3{-x, wheelHeight, z}, Vec3{x, wheelHeight, -z},
          Vec3{-x, wheelHeight, -z}};
  }
  for (size_t i = 0; i < at.size(); ++i) {
    WheelDef& w = def.wheels[i];
    w.connection = at[i];
    w.radius = wheelRadius;
    w.suspension_rest_length = suspensionRestLength;
    // Depends on the order front right, front left, rear right, rear left; a custom wheelPositions
    // in another order would steer and drive the wrong wheels.
    w.steered = i < 2;
    w.driven = i >= 2;
  }
  def.tuning.engine_force = engineForce;
  def.tuning.brake_force = brakeForce;
  def.tuning.handbrake_force = handbrakeForce;
  def.tuning.max_steer_degrees = maxSteer;
  def.tuning.max_speed_kmh = maxSpeedKmh;
  def.tuning.suspension_stiffness = suspensionStiffness;
  def.tuning.suspension_damping = suspensionDamping;
  def.tuning.suspension_compression = suspensionCompression;
  const int mode = static_cast<int>(steering_mode_);
  // Fields exposes steering_mode_ without the range check of SetSteeringMode, so a value such as 7
  // is caught here and becomes Buttons.
  def.steering_mode = mode >= 0 && mode <= 2 ? steering_mode_ : SteeringMode::Buttons;
  return def;
}

void VehicleController::OnEnable() {
  PhysicsModule* physics = CurrentPhysics();
  if (!physics || !id_.IsNull()) return;
  id_ = physics->world().CreateVehicle(MakeDef());
  Vehicle* v = physics->world().GetVehicle(id_);
  if (!v) return;
  // VehicleDef has no engine, enabled or input flags, so the stored ones are applied once the
  // vehicle exists; this is how a running engine survives a disable and enable.
  if (engine_running_) v->StartEngine();
  v->SetEnabled(controller_enabled_);
  v->SetAcceptInput(accept_input_);
  // The vehicle was just built at this pose; recording it keeps the first PushTransform from
  // taking it for an outside move.
  synced_position_ = transform().position();
  synced_rotation_ = transform().rotation();
  PlaceWheelObjects(*v);
  physics->Track(*this, *this);
}

void VehicleController::OnDisable() {
  if (!id_.IsNull()) {
    if (PhysicsModule* physics = CurrentPhysics()) {
      physics->world().DestroyVehicle(id_);
      physics->Untrack(*this);
    }
    // Must precede UpdateEngineSound, which stops the sound because the id is null.
    // engine_running_ stays as it was.
    id_ = {};
  }
  UpdateEngineSound();
}

// Replaces the vehicle's whole input each frame while both flags are on, so an input set directly
// on the vehicle lasts only until the next PushTransform.
void VehicleController::ReadControls(Vehicle& v) {
  if (!controller_enabled_ || !accept_input_) return;
  const input::Input& in = input::GetInput();
  VehicleInput drive;
  // Throttle 1 with Brake 1 gives 0, and Brake alone gives -1: reverse throttle, which brakes
  // while the car rolls forward. VehicleInput::brake stays 0.
  drive.throttle = std::clamp(in.GetAxis("Throttle") - in.GetAxis("Brake"), -1.0f, 1.0f);
  // Scenes are drawn with +x to the right of a camera facing +z; the Vehicle steers toward
  // -x for a positive value, so the steering input is mirrored into its terms.
  drive.steer = -in.GetAxis("Steer");
  drive.handbrake = in.GetButton("Handbrake");
  v.SetInput(drive);
}

void VehicleController::Update() { UpdateEngineSound(); }

// Compares the wanted state with the actual one, so repeated calls are harmless, and a sound that
// stops by itself is played again at the next Update while the engine runs.
void VehicleController::UpdateEngineSound() {
  audio::AudioSource* sound = engineSound.get();
  if (!sound) return;
  const bool wanted = engine_running_ && !id_.IsNull();
  const bool playing = sound->isPlaying();
  if (wanted && !playing) {
    sound->Play();
  } else if (!wanted && playing) {
    sound->Stop();
  }
}

bool VehicleController::Unmoved(const Transform& t, const Placed& placed) {
  return placed.version != 0 && placed.version == t.world_version();
}

void VehicleController::Place(Transform& t, const Pose& pose, Placed& placed) {
  if (placed.version != 0 && placed.version == t.world_version() && placed.pose.position == pose.position &&
      placed.pose.rotation == pose.rotation)
    return;
  t.SetPositionAndRotation(pose.position, pose.rotation);
  placed.pose = pose;
  // Read after the write, so the version includes this write's own change and a later difference
  // means something else moved the transform.
  placed.version = t.world_version();
}

void VehicleController::PlaceWheelObjects(const Vehicle& v) {
  const int n = std::min(static_cast<int>(wheelObjects.size()), v.wheel_count());
  // Resizing keeps the existing records and adds new ones with version 0, which forces a first
  // write. Surplus wheel objects are ignored, and an empty entry is skipped without shifting the
  // others.
  placed_wheels_.resize(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    if (SceneObject* wheel = wheelObjects[static_cast<size_t>(i)].get())
      Place(wheel->transform, v.wheel_pose(i), placed_wheels_[static_cast<size_t>(i)]);
}

void VehicleController::PushTransform(PhysicsWorld& world) {
  // Called before every frame's steps (the car watches no transform): the frame's controls.
  if (Vehicle* v = world.GetVehicle(id_)) ReadControls(*v);
  const Vec3 position = transform().position();
  const Quat rotation = transform().rotation();
  // The comparison is exact, so any outside change, however small, teleports the chassis and
  // clears its motion.
  if (position == synced_position_ && rotation == synced_rotation_) return;
  synced_position_ = position;
  synced_rotation_ = rotation;
  if (Vehicle* v = world.GetVehicle(id_)) v->Teleport({position, rotation});
}

// Skips all writes only if the pose count, the object and every wheel object are unchanged. A
// wheel without a record yet, as after wheelObjects grew, counts as moved.
void VehicleController::PullTransform(PhysicsWorld& world) {
  Vehicle* v = world.GetVehicle(id_);
  if (!v) return;
  // A car that has not moved, and whose objects nothing else moved, has nothing to place.
  if (v->pose_count() == placed_pose_count_ && Unmoved(transform(), placed_chassis_)) {
    bool wheels_unmoved = true;
    const int n = std::min(static_cast<int>(wheelObjects.size()), v->wheel_count());
    for (int i = 0; wheels_unmoved && i < n; ++i)
      if (SceneObject* wheel = wheelObjects[static_cast<size_t>(i)].get())
        wheels_unmoved = static_cast<size_t>(i) < placed_wheels_.size() &&
                         Unmoved(wheel->transform, placed_wheels_[static_cast<size_t>(i)]);
    if (wheels_unmoved) return;
  }
  placed_pose_count_ = v->pose_count();
  // The chassis goes before the wheels: moving the object afterwards would carry along wheel
  // objects parented to it.
  Place(transform(), v->chassis_pose(), placed_chassis_);
  // Taken from the transform rather than the pose, because PushTransform compares against what the
  // transform returns; a rounding difference would otherwise teleport the car every frame.
  synced_position_ = transform().position();
  synced_rotation_ = transform().rotation();
  PlaceWheelObjects(*v);
}

void VehicleController::StartEngine() {
  engine_running_ = true;
  if (Vehicle* v = vehicle()) v->StartEngine();
  UpdateEngineSound();
}

void VehicleController::StopEngine() {
  engine_running_ = false;
  if (Vehicle* v = vehicle()) v->StopEngine();
  UpdateEngineSound();
}

void VehicleController::SetControllerEnabled(bool enabled) {
  controller_enabled_ = enabled;
  if (Vehicle* v = vehicle()) v->SetEnabled(enabled);
}

void VehicleController::SetAcceptInput(bool accept) {
  accept_input_ = accept;
  if (Vehicle* v = vehicle()) v->SetAcceptInput(accept);
}

// Without a vehicle the value is kept unchecked and reaches the physics layer through MakeDef.
void VehicleController::SetDrag(float drag) {
  drag_ = drag;
  if (Vehicle* v = vehicle()) {
    v->SetDrag(drag);
    drag_ = v->drag();  // the layer refuses negative or non-finite values
  }
}

// Unlike the other setters this stores nothing: without a vehicle the velocity is dropped.
void VehicleController::SetVelocity(Vec3 velocity) {
  if (Vehicle* v = vehicle()) v->SetVelocity(velocity);
}

void VehicleController::Teleport(Vec3 position, Quat rotation) {
  transform().SetPositionAndRotation(position, rotation);
  // Marks the new pose as already agreed, so the next PushTransform doesn't teleport a second
  // time.
  synced_position_ = transform().position();
  synced_rotation_ = transform().rotation();
  if (Vehicle* v = vehicle()) {
    v->Teleport({position, rotation});
    PlaceWheelObjects(*v);
  }
}

void VehicleController::SetSteeringMode(int mode) {
  if (mode < 0 || mode > 2) {
    LogWarning("VehicleController: steering mode " + std::to_string(mode) + " is not 0, 1 or 2; ignored");
    return;
  }
  steering_mode_ = static_cast<SteeringMode>(mode);
  if (Vehicle* v = vehicle()) v->SetSteeringMode(steering_mode_);
}

Vec3 VehicleController::velocity() const {
  Vehicle* v = vehicle();
  return v ? v->velocity() : Vec3{};
}

float VehicleController::speed_kmh() const {
  Vehicle* v = vehicle();
  return v ? v->speed_kmh() : 0.0f;
}

}  // namespace engine::physics
