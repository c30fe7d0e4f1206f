// The car component in a running engine: driving from the Throttle action, stopping it the way
// the game parks it, the object and wheel visuals following the physics, teleports, the engine
// sound, and its state surviving the car being switched off and on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input_module.h"
#include "engine/physics/physics_components.h"

namespace engine::physics {
namespace {

// A steady looping tone standing in for the program's sound.
std::vector<float> TestLoop(int rate) { return std::vector<float>(static_cast<size_t>(rate), 0.25f); }
// The constant exists for its initialiser, which registers the clip under the name the engine
// sound test plays.
const bool kTestLoopRegistered = (audio::RegisterGeneratedClip("test_loop", TestLoop, true), true);

constexpr float kDt = 1.0f / 60.0f;

class VehicleComponent : public ::testing::Test {
 protected:
  VehicleComponent() {
    SceneObject* ground = engine.active_scene().CreateRoot("Ground");
    ground->transform.SetLocalPosition({0, -0.5f, 0});
    auto floor = std::make_unique<Collider>();
    // The collider's size is its full extent, so the road surface lies at y = 0.
    floor->size = {400, 1, 400};
    ground->AddComponent(std::move(floor));
    // The car is built as it would be from a scene file: fields first, then into the scene.
    auto root = std::make_unique<SceneObject>("Car");
    root->tag = "Car";
    root->transform.SetLocalPosition({0, 1.2f, 0});
    for (int i = 0; i < 4; ++i) wheels[i] = root->CreateChild("Wheel" + std::to_string(i));
    auto c = std::make_unique<VehicleController>();
    // The order matters: entry i is the visual for physics wheel i, which the tests compare with
    // wheel_pose(i).
    for (SceneObject* w : wheels) c->wheelObjects.emplace_back(w);
    controller = static_cast<VehicleController*>(root->AddComponent(std::move(c)));
    // The controller and its wheel references are complete before the car joins the scene. The
    // member pointers survive this move, as only ownership changes hands.
    car = engine.active_scene().AddRoot(std::move(root));
    Frames(60);  // settle on the suspension
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      input::GetInput().BeginFrame();
      engine.Step(kDt);
    }
  }
  // Steps one frame with the change and leaves the key in that state, so a pressed key stays down
  // through later Frames calls until it is released here.
  void Key(const char* key, bool down) {
    input::GetInput().BeginFrame();
    ASSERT_TRUE(input::GetInput().InjectKey(key, down));
    engine.Step(kDt);
  }

  Engine engine;
  SceneObject* car = nullptr;
  SceneObject* wheels[4] = {};
  VehicleController* controller = nullptr;
};

TEST_F(VehicleComponent, ThrottleDrivesForwardOnlyWithEngineInputAndController) {
  struct Case {
    const char* name;
    bool start_engine, accept_input, controller_enabled;
    bool moves;
  };
  const Case cases[] = {
      {"ready to drive", true, true, true, true},
      {"engine off", false, true, true, false},
      {"input refused", true, false, true, false},
      {"controller disabled", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one car, so each starts from the same place with the engine off and half a
    // second to settle.
    controller->Teleport({0, 1.2f, 0}, Quat{});
    controller->StopEngine();
    Frames(30);
    if (c.start_engine) controller->StartEngine();
    controller->SetAcceptInput(c.accept_input);
    // Both switches are set in every case, true or false, so that a refusal from one case does not
    // carry over into the next.
    controller->SetControllerEnabled(c.controller_enabled);
    const float start_z = car->transform.position().z;
    Key("W", true);
    Frames(120);
    const float moved = car->transform.position().z - start_z;
    if (c.moves) {
      EXPECT_GT(moved, 5.0f);
      EXPECT_GT(controller->speed_kmh(), 15.0f);
      // The two limits agree: 15 km/h is about 4.2 units per second, and the car still faces +z,
      // so its speed shows up in z.
      EXPECT_GT(controller->velocity().z, 4.0f);
    } else {
      EXPECT_LT(std::abs(moved), 0.1f);
      EXPECT_LT(std::abs(controller->speed_kmh()), 1.0f);
    }
    // Otherwise W would still be held while the next case settles and reads its starting position.
    Key("W", false);
  }
}

TEST_F(VehicleComponent, ParkingWithZeroVelocityDisabledControllerAndDragStopsIt) {
  controller->StartEngine();
  Key("W", true);
  Frames(120);
  // Makes sure there is real motion to stop; on a car that never moved, the checks below would
  // prove nothing.
  ASSERT_GT(controller->speed_kmh(), 15.0f);

  // W stays held throughout: a parked car ignores it.
  controller->SetVelocity({});
  controller->SetControllerEnabled(false);
  controller->SetAcceptInput(false);
  controller->SetDrag(5);
  Frames(30);
  // Half a second is allowed for coming to rest; the place is noted after that, and the car must
  // keep it for a further second.
  const Vec3 parked = car->transform.position();
  Frames(60);
  EXPECT_LT(std::abs(controller->speed_kmh()), 0.5f);
  EXPECT_LT((car->transform.position() - parked).Length(), 0.05f);
  EXPECT_FLOAT_EQ(controller->drag(), 5.0f);
  EXPECT_FALSE(controller->controller_enabled());
  EXPECT_FALSE(controller->accepts_input());
  // Parking leaves the engine on, so what holds the car is the zeroed velocity, the two switches
  // and the drag, not a stopped engine.
  EXPECT_TRUE(controller->engine_running());
}

TEST_F(VehicleComponent, ObjectAndWheelVisualsFollowThePhysics) {
  controller->StartEngine();
  Key("W", true);
  Key("D", true);
  Frames(90);
  Vehicle* v = controller->vehicle();
  ASSERT_NE(v, nullptr);
  const Pose chassis = v->chassis_pose();
  EXPECT_LT((car->transform.position() - chassis.position).Length(), 1e-3f);
  const Vec3 car_forward = car->transform.forward();
  // Rotating +z gives the chassis's own forward, to compare with the one the object reports.
  const Vec3 chassis_forward = chassis.rotation.Rotate({0, 0, 1});
  EXPECT_LT((car_forward - chassis_forward).Length(), 1e-3f);
  // D leads to +x here, whereas a steer of +1 given directly to a Vehicle leads to -x in the
  // physics world's own tests. Keep both signs in mind when changing either layer.
  EXPECT_GT(car->transform.position().x, 0.5f) << "steering right turns toward +x";
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT((wheels[i]->transform.position() - v->wheel_pose(i).position).Length(), 1e-3f);
  }
}

// A resting car writes no transforms, yet a wheel visual moved by code is put back under the
// car at the next step, as while it drives.
TEST_F(VehicleComponent, ARestingCarStillPutsBackAWheelMovedByCode) {
  Frames(300);  // at rest long enough to fall asleep
  Vehicle* v = controller->vehicle();
  ASSERT_NE(v, nullptr);
  const Vec3 wheel = wheels[2]->transform.local_position;
  wheels[2]->transform.SetLocalPosition(wheel + Vec3{0, 3, 0});
  Frames(1);
  EXPECT_LT((wheels[2]->transform.position() - v->wheel_pose(2).position).Length(), 1e-3f);
  // Compared exactly: the sleeping chassis has not moved, so the step has to arrive at the very
  // same local position as before.
  EXPECT_EQ(wheels[2]->transform.local_position, wheel);
}

TEST_F(VehicleComponent, TeleportAndMovingTheObjectByCodeBothPlaceTheCar) {
  struct Case {
    const char* name;
    bool through_transform;
  };
  const Case cases[] = {{"Teleport", false}, {"transform set by code", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->StartEngine();
    Key("W", true);
    Frames(60);
    Key("W", false);
    // The car must be moving beforehand, since the test also expects both ways of placing it to
    // take its speed away.
    ASSERT_GT(controller->speed_kmh(), 5.0f);
    const Vec3 target{20, 1.2f, -10};
    const Quat facing = Quat::Euler({0, 90, 0});
    if (c.through_transform) {
      car->transform.SetPositionAndRotation(target, facing);
    } else {
      controller->Teleport(target, facing);
    }
    // One step is all that either way gets before the physics chassis, not just the object, has to
    // be at the target.
    Frames(1);
    EXPECT_LT((controller->vehicle()->chassis_pose().position - target).Length(), 0.05f);
    EXPECT_LT(std::abs(controller->speed_kmh()), 1.0f);
    // A yaw of 90 turns the car's +z forward to +x, so the x part comes close to 1.
    EXPECT_GT(controller->vehicle()->chassis_pose().rotation.Rotate({0, 0, 1}).x, 0.99f);
  }
}

TEST_F(VehicleComponent, SwitchedOffCarLeavesTheWorldAndKeepsItsState) {
  const int bodies = engine.Module<PhysicsModule>().world().body_count();
  car->SetActive(false);
  EXPECT_EQ(controller->vehicle(), nullptr);
  // One body fewer for the whole car: the four wheels do not count as bodies of their own.
  EXPECT_EQ(engine.Module<PhysicsModule>().world().body_count(), bodies - 1);
  // With no vehicle in the world, these calls have nothing physical to act on; the controller has
  // to remember them and apply them to the vehicle made on return.
  controller->StartEngine();
  controller->SetControllerEnabled(false);
  // The controller takes the mode as a plain number, and 1 has to arrive as SteeringMode::Tilt, as
  // checked below.
  controller->SetSteeringMode(1);
  car->transform.SetLocalPosition({5, 1.2f, 5});
  car->SetActive(true);
  Vehicle* v = controller->vehicle();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->engine_running());
  EXPECT_FALSE(v->enabled());
  EXPECT_EQ(v->steering_mode(), SteeringMode::Tilt);
  // No frame has run since SetActive, so the car has not begun to drop and the tight tolerance
  // holds.
  EXPECT_LT((v->chassis_pose().position - Vec3{5, 1.2f, 5}).Length(), 1e-3f);
}

TEST_F(VehicleComponent, EngineSoundPlaysWhileTheEngineRuns) {
  SceneObject* speaker = engine.active_scene().CreateRoot("Speaker");
  auto* sound = speaker->AddComponent<audio::AudioSource>();
  sound->clip = "test_loop";
  sound->loop = true;
  controller->engineSound = Ref<audio::AudioSource>(sound);
  Frames(2);
  EXPECT_FALSE(sound->isPlaying());
  controller->StartEngine();
  Frames(2);
  EXPECT_TRUE(sound->isPlaying());
  car->SetActive(false);
  EXPECT_FALSE(sound->isPlaying()) << "a car out of the world is silent";
  car->SetActive(true);
  Frames(1);
  // Nobody started the engine again: the sound resumes because the running state outlived the time
  // switched off.
  EXPECT_TRUE(sound->isPlaying());
  controller->StopEngine();
  // Checked without a step, so StopEngine itself has to silence the source; starting is given two
  // frames.
  EXPECT_FALSE(sound->isPlaying());
}

}  // namespace
}  // namespace engine::physics
