// How the engine's physics step grows with the scene: 100, 1,000 and 10,000 static box
// colliders (in groups under parent objects, as a town's props are) plus a car going round
// in circles, stepped through the engine's frame (collider sync, the Bullet step, triggers).
// The empty engine frame is the floor; per_collider shares the frame out over the statics.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/vehicle_controller.h"

namespace {

using namespace engine;
using namespace engine::physics;

struct Town {
  Engine engine;
  VehicleController* car = nullptr;

  explicit Town(int statics) {
    SetLogEcho(false);
    Scene& scene = engine.active_scene();
    SceneObject* ground = scene.CreateRoot("Ground");
    ground->transform.SetLocalPosition({0, -0.5f, 0});
    ground->AddComponent<Collider>()->size = {1400, 1, 1400};
    // Props in rows of 50 under one parent each, away from the car's circle.
    for (int g = 0; g * 50 < statics; ++g) {
      SceneObject* group = scene.CreateRoot("Props" + std::to_string(g));
      group->transform.SetLocalPosition(
          {40.0f + static_cast<float>(g % 20) * 30.0f, 0, -300.0f + static_cast<float>(g / 20) * 30.0f});
      for (int i = 0; i < 50 && g * 50 + i < statics; ++i) {
        SceneObject* box = group->CreateChild("Box" + std::to_string(i));
        box->transform.SetLocalPosition(
            {static_cast<float>(i % 10) * 2.5f, 1, static_cast<float>(i / 10) * 2.5f});
        box->AddComponent<Collider>()->size = {1, 2, 1};
      }
    }
    auto root = std::make_unique<SceneObject>("Car");
    root->transform.SetLocalPosition({0, 1.2f, 0});
    car = static_cast<VehicleController*>(root->AddComponent(std::make_unique<VehicleController>()));
    scene.AddRoot(std::move(root));
    for (int i = 0; i < 60; ++i) Frame();
  }
  // The car is pushed round a circle of 15 m at 10 m/s, wheels on the ground.
  void Frame() {
    const float angle = static_cast<float>(frame_++) * (10.0f / 15.0f) / 60.0f;
    car->SetVelocity({10.0f * std::cos(angle), 0, -10.0f * std::sin(angle)});
    engine.Step(1 / 60.0f);
  }
  int frame_ = 0;
};

void BM_PhysicsScaling(benchmark::State& state) {
  const int statics = static_cast<int>(state.range(0));
  Town town(statics);
  for (auto _ : state) town.Frame();
  const Vec3 v = town.car->velocity();
  if (std::sqrt(v.x * v.x + v.z * v.z) < 5.0f) state.SkipWithError("the car is not moving");
  state.counters["per_collider"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * statics,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsScaling)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EmptyEngineFrame(benchmark::State& state) {
  SetLogEcho(false);
  Engine e;
  for (auto _ : state) e.Step(1 / 60.0f);
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
