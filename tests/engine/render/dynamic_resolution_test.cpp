// The dynamic render scale: frame times in, scale steps out, within its bounds, without flipping
// between two steps.
#include "engine/render/dynamic_resolution.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace engine::render {
namespace {

constexpr float kTarget = 1000.0f / 60.0f;

struct Run {
  float ms;
  int frames;
};

struct ScaleCase {
  const char* name;
  float start;
  std::vector<Run> runs;
  std::vector<float> after_each_run;  // the scale once each run is over
};

// Defaults: 0.5..1 in steps of 0.05, target 16.7 ms, 4 slow frames (over 17.5 ms) lower at once to
// the predicted scale, 30 frames whose next step up is predicted under 15 ms raise by one step.
const ScaleCase kScaleCases[] = {
    {"OnTargetStays", 1.0f, {{16.0f, 200}}, {1.0f}},
    {"ThreeSlowFramesAreNotEnough", 1.0f, {{40.0f, 3}, {16.0f, 1}, {40.0f, 3}}, {1.0f, 1.0f, 1.0f}},
    // 49.5 ms at full size: sqrt(16.7 / 49.5) = 0.58, snapped down to 0.55.
    {"SlowFramesJumpToThePredictedScale", 1.0f, {{49.5f, 4}}, {0.55f}},
    {"JustOverTargetStepsOnce", 1.0f, {{18.0f, 4}}, {0.95f}},
    {"NeverBelowTheFloor", 0.6f, {{200.0f, 40}}, {0.5f}},
    {"FastFramesRaiseOneStepAfterThirty", 0.5f, {{5.0f, 29}, {5.0f, 1}}, {0.5f, 0.55f}},
    {"AnInterruptedRunStartsCountingAgain", 0.5f, {{5.0f, 29}, {16.0f, 1}, {5.0f, 29}}, {0.5f, 0.5f, 0.5f}},
    // 12 ms at 0.5 would be 14.5 ms at 0.55 (pixels grow with the square): under 15 ms, so up.
    {"RaisesWhenTheNextStepFits", 0.5f, {{12.0f, 30}}, {0.55f}},
    // 13 ms at 0.5 would be 15.7 ms at 0.55: over 15 ms, so it holds (no flip back and forth).
    {"HoldsWhenTheNextStepWouldNotFit", 0.5f, {{13.0f, 300}}, {0.5f}},
    {"NeverAboveTheCeiling", 0.9f, {{1.0f, 300}}, {1.0f}},
    {"ClimbsBackStepByStep", 0.5f, {{2.0f, 60}}, {0.6f}},
};

class DynamicResolutionTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DynamicResolutionTest, StepsTheScale) {
  const ScaleCase& c = GetParam();
  DynamicResolution controller;
  controller.Reset(c.start);
  ASSERT_EQ(c.runs.size(), c.after_each_run.size());
  for (std::size_t i = 0; i < c.runs.size(); ++i) {
    for (int f = 0; f < c.runs[i].frames; ++f) controller.Update(c.runs[i].ms);
    EXPECT_NEAR(controller.scale(), c.after_each_run[i], 1e-4f) << "after run " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, DynamicResolutionTest, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A machine that takes 49.5 ms a frame at full size, its pixel work growing with the scale's square
// over a fixed 2.5 ms: the controller settles where the frame fits and then stays there.
TEST(DynamicResolutionSettle, SettlesUnderTheTargetAndStops) {
  DynamicResolution controller;
  auto frame_ms = [](float scale) { return 2.5f + 47.0f * scale * scale; };
  std::vector<float> seen;
  for (int f = 0; f < 2000; ++f) {
    controller.Update(frame_ms(controller.scale()));
    if (f >= 1000) seen.push_back(controller.scale());
  }
  EXPECT_LE(frame_ms(controller.scale()), kTarget * 1.05f);
  EXPECT_GE(controller.scale(), 0.5f);
  for (float s : seen) EXPECT_EQ(s, seen.front()) << "the scale keeps moving once settled";
}

TEST(DynamicResolutionBounds, BadTimesAndOptionsAreSafe) {
  DynamicResolution controller;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (float ms : {nan, inf, -inf, -1.0f, 0.0f}) EXPECT_EQ(controller.Update(ms), 1.0f) << ms;

  DynamicResolutionOptions odd;
  odd.min_scale = 2.0f;  // above the ceiling
  odd.max_scale = nan;
  odd.step = 0;
  odd.target_ms = -5;
  DynamicResolution guarded(odd);
  EXPECT_EQ(guarded.scale(), 1.0f);
  for (int f = 0; f < 100; ++f) guarded.Update(100.0f);
  EXPECT_EQ(guarded.scale(), 1.0f) << "min clamped up to max leaves nothing to lower to";

  controller.Reset(nan);
  EXPECT_EQ(controller.scale(), 1.0f);
  controller.Reset(0.1f);
  EXPECT_EQ(controller.scale(), 0.5f);
}

}  // namespace
}  // namespace engine::render
