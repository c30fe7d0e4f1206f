// Easing curves: ends, known midpoints, overshoot where a curve has it, and clamping.
#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::tween {
namespace {

// Checks the easing functions against a table of curves with known midpoints, then against each
// other and at the edges of their input. Evaluate picks a curve by its Ease value, and the
// functions in `easing` are called directly for the clamping cases. Both take time, start value,
// change and duration in that order, so the end value is start plus change.
struct Curve {
  Ease ease;
  const char* name;
  float at_half;    // value at t = 0.5 of a 0 -> 1 move over 1 s
  bool overshoots;  // leaves 0..1 on the way
};

// Mirrored pairs have midpoints that add up to 1, such as 0.125 and 0.875 for the cubic curves.
const Curve kCurves[] = {
    {Ease::Linear, "Linear", 0.5f, false},
    {Ease::InQuad, "InQuad", 0.25f, false},
    {Ease::OutQuad, "OutQuad", 0.75f, false},
    {Ease::InOutQuad, "InOutQuad", 0.5f, false},
    {Ease::InCubic, "InCubic", 0.125f, false},
    {Ease::OutCubic, "OutCubic", 0.875f, false},
    {Ease::InOutCubic, "InOutCubic", 0.5f, false},
    {Ease::InSine, "InSine", 1 - std::sqrt(0.5f), false},
    {Ease::OutSine, "OutSine", std::sqrt(0.5f), false},
    {Ease::InOutSine, "InOutSine", 0.5f, false},
    {Ease::OutBack, "OutBack", 1.0876975f, true},
    {Ease::InBack, "InBack", -0.0876975f, true},
    {Ease::OutBounce, "OutBounce", 0.765625f, false},
    {Ease::OutElastic, "OutElastic", 1.015625f, true},
};

TEST(EasingTest, EveryCurveRunsFromStartToEnd) {
  for (const Curve& c : kCurves) {
    EXPECT_NEAR(Evaluate(c.ease, 0, 3, 4, 2), 3, 1e-5) << c.name;
    // 3 + 4 = 7: the fourth argument is the change, not the end value.
    EXPECT_NEAR(Evaluate(c.ease, 2, 3, 4, 2), 7, 1e-5) << c.name;
    EXPECT_NEAR(Evaluate(c.ease, 0.5f, 0, 1, 1), c.at_half, 1e-4) << c.name;
    // Scaled in time and value: the same shape.
    EXPECT_NEAR(Evaluate(c.ease, 1.5f, 10, -20, 3), 10 - 20 * c.at_half, 1e-3) << c.name;
  }
}

TEST(EasingTest, OnlyBackAndElasticCurvesLeaveTheRange) {
  for (const Curve& c : kCurves) {
    bool outside = false;
    for (int i = 0; i <= 100; ++i) {
      const float v = Evaluate(c.ease, i / 100.0f, 0, 1, 1);
      // The small margin keeps rounding at the ends from counting as overshoot.
      outside = outside || v < -1e-6f || v > 1 + 1e-6f;
    }
    // Compares both ways: a curve marked as overshooting must leave the range, and the others must
    // stay inside.
    EXPECT_EQ(outside, c.overshoots) << c.name;
  }
}

TEST(EasingTest, InCurvesMirrorOutCurves) {
  const std::pair<Ease, Ease> pairs[] = {{Ease::InQuad, Ease::OutQuad},
                                         {Ease::InCubic, Ease::OutCubic},
                                         {Ease::InSine, Ease::OutSine},
                                         {Ease::InBack, Ease::OutBack}};
  for (auto [in, out] : pairs)
    for (int i = 0; i <= 10; ++i) {
      const float t = i / 10.0f;
      // InQuad at 0.3 is 0.09, and OutQuad at 0.7 is 0.91, so 1 - 0.91 gives the same value.
      EXPECT_NEAR(Evaluate(in, t, 0, 1, 1), 1 - Evaluate(out, 1 - t, 0, 1, 1), 1e-5);
    }
}

TEST(EasingTest, TimesOutsideTheDurationAndEmptyDurations) {
  // Time before the start holds the start value 2, and time past the end holds 2 + 3 = 5.
  EXPECT_FLOAT_EQ(easing::OutQuad(-1, 2, 3, 1), 2);
  EXPECT_FLOAT_EQ(easing::OutQuad(5, 2, 3, 1), 5);
  // With a zero or negative duration there is no fraction to work out, so the result is the end
  // value whatever the time.
  EXPECT_FLOAT_EQ(easing::OutBounce(0.3f, 2, 3, 0), 5);
  EXPECT_FLOAT_EQ(easing::Linear(0.3f, 2, 3, -1), 5);
  EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(99), 0.5f, 0, 1, 1), 0.5f) << "an unknown curve is linear";
}

}  // namespace
}  // namespace engine::tween
