// Fixed steps of game time for behaviours: how many fall due in frames of any length, their
// order beside the per-frame calls, the cap on one long frame, and paused time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::vector<std::string>* g_calls = nullptr;

class Stepper : public Behaviour {
  SW_COMPONENT(Stepper)
  explicit Stepper(std::string id = "s") : id(std::move(id)) {}
  std::string id;
  int steps = 0;
  void FixedUpdate() override {
    ++steps;
    if (g_calls) g_calls->push_back(id + ":fixed");
  }
  void Update() override {
    if (g_calls) g_calls->push_back(id + ":update");
  }
};

// Only a per-frame call: never visited in the fixed steps.
class FrameOnly : public Behaviour {
  SW_COMPONENT(FrameOnly)
  void Update() override {
    if (g_calls) g_calls->push_back("f:update");
  }
};

class FixedStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    g_calls = &calls;
  }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
  Engine engine;
};

TEST_F(FixedStepTest, TwoSecondsAreOneHundredTwentyStepsAtEveryFrameRate) {
  for (int fps : {24, 30, 60, 75, 144, 240}) {
    SCOPED_TRACE(fps);
    Engine e;
    auto* s = e.active_scene().CreateRoot("S")->AddComponent<Stepper>();
    e.Step(0);  // starts it
    int most = 0;
    for (int i = 0; i < 2 * fps; ++i) {
      e.Step(1.0f / static_cast<float>(fps));
      most = std::max(most, e.time().fixed_steps);
    }
    EXPECT_EQ(s->steps, 120);
    EXPECT_EQ(e.time().fixed_step_count, 120u);
    EXPECT_EQ(most, (60 + fps - 1) / fps);
  }
}

TEST_F(FixedStepTest, StepsRunBeforeTheFrameCallsInCreationOrder) {
  engine.active_scene().CreateRoot("A")->AddComponent<Stepper>("a");
  engine.active_scene().CreateRoot("F")->AddComponent<FrameOnly>();
  engine.active_scene().CreateRoot("B")->AddComponent<Stepper>("b");
  engine.Step(1 / 60.f);  // starts them; the first steps come in the same frame
  calls.clear();
  engine.Step(1 / 30.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:fixed", "b:fixed", "a:fixed", "b:fixed", "a:update",
                                             "f:update", "b:update"}));
  calls.clear();
  engine.Step(1 / 120.f);  // half a step: none due yet
  engine.Step(1 / 120.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "f:update", "b:update", "a:fixed", "b:fixed",
                                             "a:update", "f:update", "b:update"}));
}

TEST_F(FixedStepTest, PausedTimeRunsNoStepsAndALongFrameIsCapped) {
  auto* s = engine.active_scene().CreateRoot("S")->AddComponent<Stepper>();
  engine.Step(0);
  engine.SetTimeScale(0);
  engine.Step(1.0f);
  EXPECT_EQ(s->steps, 0);
  EXPECT_EQ(engine.time().fixed_steps, 0);
  engine.SetTimeScale(1);
  engine.Step(5.0f);  // a stall: a third of a second of steps, the rest dropped
  EXPECT_EQ(s->steps, Engine::kMaxFixedSteps);
  engine.Step(1 / 60.f);
  EXPECT_EQ(s->steps, Engine::kMaxFixedSteps + 1);
  // An inactive behaviour takes no steps.
  s->scene_object()->SetActive(false);
  engine.Step(1 / 30.f);
  EXPECT_EQ(s->steps, Engine::kMaxFixedSteps + 1);
}

}  // namespace
}  // namespace engine
