// The car: driving, stopping, steering modes, input acceptance and wheels over triggers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

// A flat road and a parked car facing +z, settled on its wheels.
struct Road {
  explicit Road(SteeringMode mode = SteeringMode::Buttons) {
    // Box takes half extents, unlike the scene Collider's size: 0.5 around a centre at -0.5 puts
    // the road surface at y = 0.
    world.CreateBody({.shape = ShapeDef::Box({200, 0.5f, 200}), .position = {0, -0.5f, 0}, .friction = 0.9f});
    VehicleDef def;
    def.position = {0, 1.2f, 0};
    def.steering_mode = mode;
    id = world.CreateVehicle(def);
    // The pointer belongs to the world, so it is good only while this Road lives and must not be
    // kept beyond it.
    car = world.GetVehicle(id);
    Run(1.0f);
  }
  void Run(float seconds) {
    // Steps are 1/60 of a second. Rounding rather than truncating keeps a product just under a
    // whole number from losing a step; 0.5 seconds gives 30.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) world.StepFixed();
  }
  // The controller's way of getting in: engine on, enabled, input accepted, almost no drag.
  void GetIn() {
    car->StartEngine();
    car->SetEnabled(true);
    car->SetAcceptInput(true);
    car->SetDrag(0.01f);
  }
  int WheelsOnGround() const {
    int n = 0;
    // Each bool adds 0 or 1.
    for (int i = 0; i < car->wheel_count(); ++i) n += car->wheel_on_ground(i);
    return n;
  }
  float Heading() const {
    Vec3 f = car->chassis_pose().rotation.Rotate({0, 0, 1});
    // Zero when facing +z, 90 when facing +x and negative toward -x, since x is passed as the
    // first argument.
    return std::atan2(f.x, f.z) * kRadToDeg;
  }
  PhysicsWorld world;
  VehicleId id;
  Vehicle* car = nullptr;
};

TEST(PhysicsVehicle, ThrottleDrivesForwardAndStoppingHoldsItStill) {
  Road road;
  ASSERT_EQ(road.WheelsOnGround(), 4);
  const Vec3 start = road.car->chassis_pose().position;
  road.GetIn();
  road.car->SetInput({.throttle = 1});
  road.Run(3);
  const Vec3 moved = road.car->chassis_pose().position;
  EXPECT_GT(moved.z - start.z, 10.0f);
  EXPECT_LT(std::fabs(moved.x - start.x), 0.5f) << "straight ahead";
  EXPECT_GT(road.car->speed_kmh(), 30.0f);
  // This holds only because the car runs straight along +z, where velocity z is its whole forward
  // speed; 10 units per second read as 36 km/h.
  EXPECT_NEAR(road.car->speed_kmh(), road.car->velocity().z * 3.6f, 1.0f);

  // Stopping the way the controller does: zero velocity, disabled, input refused, drag 5.
  road.car->SetVelocity({0, 0, 0});
  road.car->SetEnabled(false);
  road.car->SetAcceptInput(false);
  road.car->SetDrag(5);
  EXPECT_FLOAT_EQ(road.car->drag(), 5.0f);
  EXPECT_EQ(road.car->input().throttle, 0.0f) << "refusing input drops the held throttle";
  // Input offered while it is refused must be dropped as well, not stored for later.
  road.car->SetInput({.throttle = 1});
  EXPECT_EQ(road.car->input().throttle, 0.0f);
  road.Run(1);
  const Vec3 stopped = road.car->chassis_pose().position;
  // The first second lets the car come to rest; only drift in these two counts against it.
  road.Run(2);
  EXPECT_LT(road.car->velocity().Length(), 0.05f);
  EXPECT_LT((road.car->chassis_pose().position - stopped).Length(), 0.05f);
  EXPECT_EQ(road.WheelsOnGround(), 4);
}

TEST(PhysicsVehicle, AParkedCarRestsWhereItStandsAndWakesToInputOrAPush) {
  Road road;
  road.Run(4);
  // Five seconds of standing in all, counting the one spent in the Road constructor.
  ASSERT_TRUE(road.car->resting()) << "a car left standing falls asleep";
  const Vec3 parked = road.car->chassis_pose().position;
  const Pose wheel = road.car->wheel_pose(0);
  road.Run(5);
  // Exact equality is intended: a sleeping car must not change its position at all, not even by
  // rounding.
  EXPECT_EQ(road.car->chassis_pose().position, parked) << "resting, it does not creep";
  EXPECT_EQ(road.car->wheel_pose(0).position, wheel.position);
  EXPECT_EQ(road.WheelsOnGround(), 4);

  // Something that runs into it wakes it.
  road.world.CreateBody(
      {.kind = BodyKind::Dynamic, .shape = ShapeDef::Box({1, 1, 1}), .position = {0, 4, 0}, .mass = 200});
  road.Run(1);
  EXPECT_FALSE(road.car->resting()) << "a crate dropped on the roof";
  road.Run(6);
  EXPECT_TRUE(road.car->resting()) << "still again with the crate on it";

  // The driver's throttle wakes it and drives.
  road.GetIn();
  road.car->SetInput({.throttle = 1});
  // Read after the input is set but before a step, so it is still the parked position.
  const Vec3 before = road.car->chassis_pose().position;
  road.Run(2);
  EXPECT_FALSE(road.car->resting());
  EXPECT_GT(road.car->chassis_pose().position.z - before.z, 5.0f);
}

TEST(PhysicsVehicle, DoesNotDriveWithoutEngineOrWhileDisabled) {
  struct Case {
    const char* name;
    bool engine;
    bool enabled;
  };
  for (const Case& c : {Case{"engine_off", false, true}, Case{"disabled", true, false}}) {
    // A new road for each case, so no engine or switch setting is carried over.
    Road road;
    // Low drag, so that a car standing still is explained by the engine or the switch and not by
    // being held back.
    road.car->SetDrag(0.01f);
    if (c.engine) road.car->StartEngine();
    road.car->SetEnabled(c.enabled);
    road.car->SetInput({.throttle = 1, .steer = 1});
    road.Run(2);
    EXPECT_LT(std::fabs(road.car->speed_kmh()), 1.0f) << c.name;
    // Steering is checked for the disabled car alone; with just the engine off, the test makes no
    // claim about the wheel angle.
    if (!c.enabled) {
      EXPECT_EQ(road.car->steer_degrees(), 0.0f) << c.name << ": a disabled car does not steer";
    }
  }
}

TEST(PhysicsVehicle, ReverseThrottleBrakesThenReverses) {
  Road road;
  road.GetIn();
  road.car->SetInput({.throttle = 1});
  road.Run(2);
  const float fast = road.car->speed_kmh();
  road.car->SetInput({.throttle = -1});
  road.Run(0.5f);
  // Half a second is enough to show braking; the sign of the speed is not tested yet.
  EXPECT_LT(road.car->speed_kmh(), fast - 5);
  road.Run(4);
  // The speed is signed, so a value below -3 means rolling backward and not merely slow.
  EXPECT_LT(road.car->speed_kmh(), -3.0f);
}

TEST(PhysicsVehicle, SteeringRightTurnsTheCarRight) {
  // Facing +z with +y up, the camera's right is -x; heading (atan2 x, z) goes negative.
  Road road;
  road.GetIn();
  road.car->SetInput({.throttle = 0.6f, .steer = 1});
  road.Run(2);
  EXPECT_GT(road.car->steer_degrees(), 0.0f);
  // More than 10 degrees of turn; a forward of (-0.5, 0, 0.87), for example, gives a heading of
  // about -30.
  EXPECT_LT(road.Heading(), -10.0f);
  EXPECT_LT(road.car->chassis_pose().position.x, -0.5f);
}

struct SteerCase {
  SteeringMode mode;
  // The steer value as given to SetInput, from -1 to 1. What it comes to in degrees depends on the
  // mode.
  float input;
  float after_one_step;  // fraction of full lock
  float after_one_second;
};

class PhysicsVehicleSteering : public ::testing::TestWithParam<SteerCase> {};

TEST_P(PhysicsVehicleSteering, ModeShapesHowInputBecomesTheWheelAngle) {
  const SteerCase& c = GetParam();
  Road road(c.mode);
  road.GetIn();
  // Expected angles are fractions of this, so a change to the tuned lock does not upset the table.
  const float lock = road.car->tuning().max_steer_degrees;
  road.car->SetInput({.steer = c.input});
  // Exactly one step, which tells an eased mode from a direct one: Buttons has reached about 0.042
  // of the lock, while the others are already at their final angle.
  road.world.StepFixed();
  EXPECT_NEAR(road.car->steer_degrees(), c.after_one_step * lock, 0.01f * lock);
  road.Run(1);
  EXPECT_NEAR(road.car->steer_degrees(), c.after_one_second * lock, 0.01f * lock);
  road.car->SetInput({});
  road.Run(1);
  EXPECT_NEAR(road.car->steer_degrees(), 0.0f, 0.01f * lock) << "released steering returns to straight";
}

// Buttons needs 0.4 seconds, or 24 steps, for full lock, so one second is ample. Tilt rescales
// what lies past the dead zone: (0.54 - 0.08) / (1 - 0.08) = 0.5, while 0.05 stays inside it and
// gives 0. SteeringWheel passes its input through.
INSTANTIATE_TEST_SUITE_P(Modes, PhysicsVehicleSteering,
                         ::testing::Values(
                             // Buttons ease in at 2.5 of full lock per second.
                             SteerCase{SteeringMode::Buttons, 1, 2.5f / 60, 1},
                             SteerCase{SteeringMode::Buttons, -1, -2.5f / 60, -1},
                             // Tilt is direct past its 0.08 dead zone.
                             SteerCase{SteeringMode::Tilt, 0.54f, 0.5f, 0.5f},
                             SteerCase{SteeringMode::Tilt, 0.05f, 0, 0},
                             SteerCase{SteeringMode::SteeringWheel, -0.3f, -0.3f, -0.3f}));

TEST(PhysicsVehicle, SteerFromWheelAngleScalesAndClamps) {
  EXPECT_FLOAT_EQ(SteerFromWheelAngle(45, 90), 0.5f);
  // -200 / 90 is about -2.2, held at -1.
  EXPECT_FLOAT_EQ(SteerFromWheelAngle(-200, 90), -1.0f);
  // A full angle of zero gives no steering instead of a division by zero.
  EXPECT_FLOAT_EQ(SteerFromWheelAngle(10, 0), 0.0f);
}

TEST(PhysicsVehicle, ThinTriggerOnTheRoadDoesNotTakeTheWheels) {
  // Reference: the parked height with nothing on the road.
  Road plain;
  const float parked_y = plain.car->chassis_pose().position.y;

  Road road;
  // By its half extents the strip covers y from 0 to 0.1 and z from -10 to 50, so the car starts
  // on it.
  BodyId strip = road.world.CreateBody(
      {.shape = ShapeDef::Box({3, 0.05f, 30}), .position = {0, 0.05f, 20}, .is_trigger = true});
  // Placed at the settled height, so that a drop onto the suspension does not disturb the height
  // checks.
  road.car->Teleport({{0, parked_y, 0}, {}});
  road.GetIn();
  road.car->SetInput({.throttle = 0.5f});
  int steps_on_strip = 0;
  for (int i = 0; i < 240; ++i) {
    road.world.StepFixed();
    float z = road.car->chassis_pose().position.z;
    // Two units inside either end of the strip, leaving room for the wheels that sit ahead of and
    // behind the centre.
    if (z > -8 && z < 48) {
      ++steps_on_strip;
      // ASSERT ends the test at the first bad step instead of repeating the failure for the rest
      // of the drive.
      ASSERT_EQ(road.WheelsOnGround(), 4) << "step " << i;
      ASSERT_NEAR(road.car->chassis_pose().position.y, parked_y, 0.1f) << "step " << i;
    }
  }
  // The checks in the loop run only inside the window, so this makes sure they covered more than a
  // second of driving.
  EXPECT_GT(steps_on_strip, 60);
  EXPECT_TRUE(road.world.IsValid(strip));
}

TEST(PhysicsVehicle, TeleportParksAndWheelPosesFollowTheCar) {
  Road road;
  Quat facing_x = Quat::Euler({0, 90, 0});
  road.car->SetVelocity({5, 0, 5});
  road.car->Teleport({{30, 1.2f, -10}, facing_x});
  // Read before any step: Teleport itself clears the velocity set above.
  EXPECT_EQ(road.car->velocity(), (Vec3{0, 0, 0}));
  road.Run(1);
  Pose chassis = road.car->chassis_pose();
  EXPECT_NEAR(chassis.position.x, 30, 0.1f);
  EXPECT_NEAR(chassis.position.z, -10, 0.1f);
  ASSERT_EQ(road.car->wheel_count(), 4);
  for (int i = 0; i < 4; ++i) {
    Pose w = road.car->wheel_pose(i);
    EXPECT_LT((w.position - chassis.position).Length(), 2.5f);
    // With the road at y = 0, the height of a wheel's centre is the wheel's radius.
    EXPECT_NEAR(w.position.y, 0.4f, 0.05f) << "wheel " << i << " stands on the road at its radius";
  }
  // Front wheels (0, 1) sit ahead of the car, which now faces +x.
  EXPECT_GT(road.car->wheel_pose(0).position.x, chassis.position.x + 1);
}

}  // namespace
}  // namespace engine::physics
