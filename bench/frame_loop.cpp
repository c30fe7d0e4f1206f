// Cost of one engine frame step with a busy scene: 1,000 behaviours with a per-frame update,
// 200 stepped tasks waiting a frame at a time and 200 endless yoyo tweens; then each part on
// its own, so the per-behaviour, per-task and per-tween overheads can be read off.
// Goals: at most 50 ns per behaviour per frame, the whole busy frame under 0.2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween_engine.h"

namespace {

// A behaviour doing the least a real one does: read the frame time, keep a value.
class Spinner : public engine::Behaviour {
  SW_COMPONENT(Spinner)
 public:
  void Update() override { angle_ += 90.0f * engine::GetTime().delta_time; }
  float angle() const { return angle_; }

 private:
  float angle_ = 0;
};

// Owns stepped tasks; no per-frame update of its own.
class TaskOwner : public engine::Behaviour {
  SW_COMPONENT(TaskOwner)
 public:
  int ticks = 0;
};

engine::Task CountFrames(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

struct Load {
  int behaviours = 0;
  int tasks = 0;
  int tweens = 0;
};

// An engine holding `load`, stepped once so every Start has run and every tween has begun.
class BusyEngine {
 public:
  explicit BusyEngine(const Load& load) {
    engine::SetLogEcho(false);
    engine::Scene& scene = engine_.active_scene();
    for (int i = 0; i < load.behaviours; ++i)
      scene.CreateRoot("Spinner" + std::to_string(i))->AddComponent<Spinner>();
    if (load.tasks > 0) {
      auto* owner = scene.CreateRoot("Tasks")->AddComponent<TaskOwner>();
      for (int i = 0; i < load.tasks; ++i) owner->StartTask(CountFrames(&owner->ticks));
    }
    auto& tweens = engine_.Module<engine::tween::TweenEngine>();
    for (int i = 0; i < load.tweens; ++i) {
      engine::SceneObject* object = scene.CreateRoot("Pulse" + std::to_string(i));
      if (i % 2 == 0) {
        tweens.Scale(object, {1.2f, 1.2f, 1.2f}, 0.5f + 0.01f * static_cast<float>(i % 10))
            .SetLoops(-1, engine::tween::LoopType::Yoyo);
      } else {
        auto value = std::make_shared<float>(0.0f);
        values_.push_back(value);
        tweens.Float([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, 0.75f, object)
            .SetLoops(-1, engine::tween::LoopType::Yoyo);
      }
    }
    engine_.Step(1 / 60.f);
    engine_.Step(1 / 60.f);
  }
  void Step() { engine_.Step(1 / 60.f); }
  engine::Engine& engine() { return engine_; }

 private:
  engine::Engine engine_;
  std::vector<std::shared_ptr<float>> values_;
};

void RunFrames(benchmark::State& state, const Load& load, int per_item_count, const char* per_item_name) {
  BusyEngine busy(load);
  for (auto _ : state) busy.Step();
  if (per_item_count > 0)
    state.counters[per_item_name] =
        benchmark::Counter(static_cast<double>(state.iterations()) * per_item_count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The loop must really have run the work it is timed for.
  if (load.tasks > 0 && busy.engine().tasks().RunningCount() != load.tasks)
    state.SkipWithError("a task stopped");
  auto* tweens = busy.engine().FindModule<engine::tween::TweenEngine>();
  if (load.tweens > 0 && (!tweens || tweens->active_count() != load.tweens))
    state.SkipWithError("a tween ended");
}

// The whole busy frame: the goal is under 0.2 ms.
void BM_FrameBusy(benchmark::State& state) { RunFrames(state, {1000, 200, 200}, 1000, "per_behaviour"); }
BENCHMARK(BM_FrameBusy)->Unit(benchmark::kMicrosecond);

// Behaviours only: the per_behaviour counter is the whole frame shared out, the engine's
// fixed frame cost included (see BM_FrameEmpty). Goal: at most twice BM_PlainVirtualLoop's
// per_behaviour at every size, so the cost per behaviour stays flat as scenes grow.
void BM_FrameBehaviours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RunFrames(state, {n, 0, 0}, n, "per_behaviour");
}
BENCHMARK(BM_FrameBehaviours)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor: a plain loop calling one virtual Update(float) on each of n heap objects. Two
// implementations exist and the kind is picked at run time, so the compiler cannot prove every
// object's type and turn the loop into an inlined one: each object really gets a virtual call.
struct PlainUpdatable {
  virtual ~PlainUpdatable() = default;
  virtual void Update(float dt) = 0;
};
struct PlainSpinner final : PlainUpdatable {
  float angle = 0;
  void Update(float dt) override { angle += 90.0f * dt; }
};
struct PlainCounter final : PlainUpdatable {
  int frames = 0;
  void Update(float) override { ++frames; }
};
volatile int plain_counters = 0;  // never set: every object is a spinner

void BM_PlainVirtualLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<PlainUpdatable>> objects;
  for (int i = 0; i < n; ++i) {
    if (plain_counters != 0)
      objects.push_back(std::make_unique<PlainCounter>());
    else
      objects.push_back(std::make_unique<PlainSpinner>());
  }
  volatile float dt = 1 / 60.f;
  for (auto _ : state) {
    const float step = dt;
    for (auto& o : objects) o->Update(step);
    benchmark::ClobberMemory();
  }
  state.counters["per_behaviour"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameTasks(benchmark::State& state) { RunFrames(state, {0, 200, 0}, 200, "per_task"); }
BENCHMARK(BM_FrameTasks)->Unit(benchmark::kMicrosecond);

void BM_FrameTweens(benchmark::State& state) { RunFrames(state, {0, 0, 200}, 200, "per_tween"); }
BENCHMARK(BM_FrameTweens)->Unit(benchmark::kMicrosecond);

// The fixed cost of a frame with nothing in it.
void BM_FrameEmpty(benchmark::State& state) { RunFrames(state, {0, 0, 0}, 0, ""); }
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
