// Cost of one fixed physics step in a mission-sized scene: the car driving a loop, the walking
// capsule pacing, 50 static boxes, a trigger on the road and one ray cast per step.
// Reports the median and 99th percentile of single steps (goal: under 100 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;
using namespace engine::physics;

void BM_PhysicsStep(benchmark::State& state) {
  SetLogEcho(false);
  PhysicsWorld world;
  world.CreateBody({.shape = ShapeDef::Box({200, 0.5f, 200}), .position = {0, -0.5f, 0}, .friction = 0.9f});
  for (int i = 0; i < 50; ++i) {
    float x = -60.0f + static_cast<float>(i % 10) * 12.0f;
    float z = 45.0f + static_cast<float>(i / 10) * 8.0f;
    world.CreateBody({.shape = ShapeDef::Box({2, 1.5f, 2}), .position = {x, 1.5f, z}, .layer = 1});
  }
  // A gate across the car's loop, which circles (-13, 0, 0) with a radius of about 13 m.
  world.CreateBody({.shape = ShapeDef::Box({1, 1.5f, 4}), .position = {-13, 1.5f, 13}, .is_trigger = true});

  Vehicle* car = world.GetVehicle(world.CreateVehicle({.position = {0, 1.2f, 0}}));
  car->StartEngine();
  Character* walker = world.GetCharacter(world.CreateCharacter({.position = {20, 0, -20}}));
  for (int i = 0; i < 120; ++i) world.StepFixed();

  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(state.max_iterations));
  int step = 0;
  size_t trigger_events = 0;
  for (auto _ : state) {
    // Hold about 40 km/h on the loop; pace back and forth every two seconds.
    car->SetInput({.throttle = car->speed_kmh() < 40 ? 0.6f : 0.0f, .steer = 0.35f});
    walker->SetMoveInput(1, 0, (step / 120) % 2 ? 180.0f : 0.0f);
    auto t0 = std::chrono::steady_clock::now();
    world.Step(1.0f / 60.0f);
    auto hit = world.Raycast(walker->position() + Vec3{0, 1.6f, 0}, {0.3f, -0.2f, 1}, 50, kAllLayers);
    benchmark::DoNotOptimize(hit);
    trigger_events += world.DrainTriggerEvents().size();
    auto t1 = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    ++step;
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.empty()) {
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  }
  state.counters["trigger_events"] = static_cast<double>(trigger_events);
}
BENCHMARK(BM_PhysicsStep)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
