// UI animation routines: the frame each one ends in, start values, scaled time, modes of the
// list and container routines, and what happens to destroyed elements.
#include "ui_toolkit/ui_utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using engine::Color;
using engine::SceneObject;
using engine::Task;
using engine::Vec2;
using engine::ui::Image;
using engine::ui::TextLabel;
using engine::ui::UiRect;

namespace {

// Checks the UI animation routines frame by frame: when each one ends, what it has written by
// then, and what it does with bad input or vanished elements. The fixture owns an engine, a host
// component that runs the tasks, and two ready-made elements. A test starts a routine on the host,
// moves time in fixed steps and compares values or the frame count; tables of cases run one check
// over many routines. Some routines start inner ones on the UIUtility singleton, so the later
// tests also cover that object's lifetime.
class Host : public engine::Behaviour {
  SW_COMPONENT(Host)
};

// A UI element with a rectangle, a text and an image, so any routine can work on it.
struct Element {
  SceneObject* object;
  UiRect* rect;
  TextLabel* text;
  Image* image;
};

// GoogleTest builds a new fixture for each test, so engine, scenes, captured log and frame count
// start fresh every time.
class UIUtilityTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.25f;  // exact in binary: a 1-second routine takes 4 steps

  UIUtilityTest() {
    engine::SetLogEcho(false);
    host = engine.active_scene().CreateRoot("Host")->AddComponent<Host>();
    a = Make("A", nullptr);
    b = Make("B", nullptr);
    engine.Step(kStep);  // so the frame step is set when the first routine starts
  }

  // Without a parent the element becomes a root of the active scene. A braced list is evaluated
  // from left to right, so the rectangle is added before the text and the image.
  Element Make(const std::string& name, SceneObject* parent) {
    SceneObject* o = parent ? parent->CreateChild(name) : engine.active_scene().CreateRoot(name);
    return {o, o->AddComponent<UiRect>(), o->AddComponent<TextLabel>(), o->AddComponent<Image>()};
  }

  // Starts `task` on the host and steps until it ends; the frame it ended in (0: at once).
  int FramesToEnd(Task task, int limit = 200) {
    // StartTask runs the routine up to its first wait, so a routine with nothing to wait for is
    // already over here and the loop below makes no step.
    handle = host->StartTask(std::move(task));
    for (int i = 0; i < limit && engine.tasks().IsRunning(handle); ++i) Step();
    // A routine still running at the limit gives -1, which matches no expected frame. The result
    // is the running total in `frames`, so callers set that to 0 first.
    return engine.tasks().IsRunning(handle) ? -1 : frames;
  }
  // Counts each frame and then calls the sampler, which therefore sees the values written in that
  // frame. Tests that call engine.Step directly bypass both.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine.Step(kStep);
      ++frames;
      if (sample) sample();
    }
  }
  bool Running() { return engine.tasks().IsRunning(handle); }

  engine::Engine engine;
  engine::LogCapture log;
  Host* host;
  Element a, b;
  engine::TaskHandle handle;
  int frames = 0;
  // Optional; a test sets it to record a value after each frame made through Step().
  std::function<void()> sample;
};

// One row of the table: the routine to build from two fresh elements, and the frame in which it
// must have ended.
struct Case {
  const char* name;
  std::function<Task(UIUtilityTest&, const Element&, const Element&)> make;
  int ends_in_frame;
};

// Every routine over 1 second, on two elements for the lists: element routines write their end
// value in frame 4 after their start and end after their own trailing frames; sequential lists
// start the next element in the frame the previous one ended.
TEST_F(UIUtilityTest, EachRoutineEndsInItsFrame) {
  using U = UIUtility;
  // The lambdas below that use this colour capture it by copy, as they are stored in std::function
  // objects.
  const Color red = Color::Red();
  const std::vector<Case> cases = {
      {"MoveTransformOverTime",
       [](auto&, auto& x, auto&) {
         return U::MoveTransformOverTime(x.rect, {100, 0}, 1);
       },
       5},
      {"MoveTransformOverTimeSmoothStep",
       [](auto&, auto& x, auto&) {
         return U::MoveTransformOverTimeSmoothStep(x.rect, {100, 0}, 1);
       },
       5},
      {"MoveTransformBySpeed",
       [](auto&, auto& x, auto&) {
         // The distance of 100 at 100 units per second makes this a one-second move, so it ends in
         // the same frame as the timed one.
         return U::MoveTransformBySpeed(x.rect, {100, 0}, 100);
       },
       5},
      {"ScaleOverTime linear", [](auto&, auto& x, auto&) { return U::ScaleOverTime(x.rect, 2, 1, false); },
       5},
      {"ScaleOverTime smooth", [](auto&, auto& x, auto&) { return U::ScaleOverTime(x.rect, 2, 1, true); }, 5},
      {"RotateTransformOverTime",
       [](auto&, auto& x, auto&) { return U::RotateTransformOverTime(x.rect, 90, 1, true); }, 5},
      {"FadeOverTime text", [](auto&, auto& x, auto&) { return U::FadeOverTime(U::Text(x.text), 1, 0); }, 5},
      {"FadeOverTime image", [](auto&, auto& x, auto&) { return U::FadeOverTime(U::Img(x.image), 1, 0); }, 5},
      {"FadeBySpeed text", [](auto&, auto& x, auto&) { return U::FadeBySpeed(U::Text(x.text), 1, 0); }, 6},
      {"FadeBySpeed image", [](auto&, auto& x, auto&) { return U::FadeBySpeed(U::Img(x.image), 1, 0); }, 5},
      {"ShiftColour text", [=](auto&, auto& x, auto&) { return U::ShiftColour(U::Text(x.text), 1, red); }, 5},
      {"ShiftColour image", [=](auto&, auto& x, auto&) { return U::ShiftColour(U::Img(x.image), 1, red); },
       5},
      // lists, sequential: element 0 in frames 0..5 (0..6 for text fades by speed), element 1 after
      {"MoveTransformsOverTime seq",
       [](auto&, auto& x, auto& y) {
         return U::MoveTransformsOverTime({x.rect, y.rect}, {{100, 0}, {0, 100}}, 1, false);
       },
       10},
      {"MoveTransformsBySpeed seq",
       [](auto&, auto& x, auto& y) {
         return U::MoveTransformsBySpeed({x.rect, y.rect}, {{100, 0}, {0, 100}}, 100, false);
       },
       10},
      {"ScaleListOverTime seq",
       [](auto&, auto& x, auto& y) {
         // Two scalings of 5 frames each, then one trailing frame of the list itself: 5 + 5 + 1 =
         // 11. The moves above have no such frame and end in 10.
         return U::ScaleListOverTime({x.rect, y.rect}, 2, 1, false, false);
       },
       11},
      {"FadeListOverTime texts seq",
       [](auto&, auto& x, auto& y) {
         return U::FadeListOverTime({U::Text(x.text), U::Text(y.text)}, 1, 0, false);
       },
       10},
      {"FadeListOverTime images seq",
       [](auto&, auto& x, auto& y) {
         return U::FadeListOverTime({U::Img(x.image), U::Img(y.image)}, 1, 0, false);
       },
       11},
      {"FadeListBySpeed texts seq",
       [](auto&, auto& x, auto& y) {
         // A text fade by speed ends in frame 6 rather than 5, so the list takes 6 + 6 + 1 = 13
         // frames.
         return U::FadeListBySpeed({U::Text(x.text), U::Text(y.text)}, 1, 0, false);
       },
       13},
      {"FadeListBySpeed images seq",
       [](auto&, auto& x, auto& y) {
         return U::FadeListBySpeed({U::Img(x.image), U::Img(y.image)}, 1, 0, false);
       },
       11},
      // lists, simultaneous: both elements in frames 0..5, then the list's own frames
      {"MoveTransformsOverTime sim",
       [](auto&, auto& x, auto& y) {
         return U::MoveTransformsOverTime({x.rect, y.rect}, {{100, 0}, {0, 100}}, 1, true);
       },
       5},
      {"MoveTransformsBySpeed sim",
       [](auto&, auto& x, auto& y) {
         return U::MoveTransformsBySpeed({x.rect, y.rect}, {{100, 0}, {0, 100}}, 100, true);
       },
       5},
      {"ScaleListOverTime sim",
       [](auto&, auto& x, auto& y) {
         // Both elements run side by side and end in frame 5; the list's own trailing frame makes
         // it 6.
         return U::ScaleListOverTime({x.rect, y.rect}, 2, 1, true, true);
       },
       6},
      {"FadeListOverTime texts sim",
       [](auto&, auto& x, auto& y) {
         return U::FadeListOverTime({U::Text(x.text), U::Text(y.text)}, 1, 0, true);
       },
       5},
      {"FadeListOverTime images sim",
       [](auto&, auto& x, auto& y) {
         return U::FadeListOverTime({U::Img(x.image), U::Img(y.image)}, 1, 0, true);
       },
       6},
      {"FadeListBySpeed texts sim",
       [](auto&, auto& x, auto& y) {
         // Side by side, the two text fades end in frame 6, and the list adds one frame of its
         // own.
         return U::FadeListBySpeed({U::Text(x.text), U::Text(y.text)}, 1, 0, true);
       },
       7},
      {"FadeListBySpeed images sim",
       [](auto&, auto& x, auto& y) {
         return U::FadeListBySpeed({U::Img(x.image), U::Img(y.image)}, 1, 0, true);
       },
       6},
      // colour shifts start together in both modes; only the simultaneous form waits
      {"ShiftListColours texts sim",
       [=](auto&, auto& x, auto& y) {
         return U::ShiftListColours({U::Text(x.text), U::Text(y.text)}, red, 1, true);
       },
       6},
      {"ShiftListColours texts seq",
       [=](auto&, auto& x, auto& y) {
         // Not waiting for the shifts, the list ends after its single trailing frame while the
         // colours are still changing.
         return U::ShiftListColours({U::Text(x.text), U::Text(y.text)}, red, 1, false);
       },
       1},
      {"ShiftListColours per colour sim",
       [=](auto&, auto& x, auto& y) {
         return U::ShiftListColours({U::Text(x.text), U::Text(y.text)}, std::vector<Color>{red, red}, 1,
                                    true);
       },
       6},
      {"ShiftListColours images sim",
       [=](auto&, auto& x, auto& y) {
         return U::ShiftListColours({U::Img(x.image), U::Img(y.image)}, 1, red, true);
       },
       6},
      {"ShiftListColours images seq",
       [=](auto&, auto& x, auto& y) {
         return U::ShiftListColours({U::Img(x.image), U::Img(y.image)}, 1, red, false);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New elements for each case, so no case starts from the end values of the one before.
    Element x = Make(std::string(c.name) + " x", nullptr), y = Make(std::string(c.name) + " y", nullptr);
    frames = 0;
    EXPECT_EQ(FramesToEnd(c.make(*this, x, y)), c.ends_in_frame);
  }
}

// Empty lists end after the list's own trailing frames: 0 (at once) or 1.
TEST_F(UIUtilityTest, EmptyListsEndAfterTheirOwnFrames) {
  using U = UIUtility;
  // The fade and shift lists name their vector type because a bare {} would not tell the text
  // overload from the image one.
  const std::vector<std::pair<const char*, std::function<Task()>>> cases = {
      {"MoveTransformsOverTime", [] { return U::MoveTransformsOverTime({}, {}, 1, false); }},
      {"MoveTransformsBySpeed", [] { return U::MoveTransformsBySpeed({}, {}, 1, true); }},
      {"FadeListOverTime texts", [] { return U::FadeListOverTime(std::vector<U::Text>{}, 1, 0, false); }},
      {"ScaleListOverTime", [] { return U::ScaleListOverTime({}, 1, 1, false, false); }},
      {"FadeListOverTime images", [] { return U::FadeListOverTime(std::vector<U::Img>{}, 1, 0, true); }},
      {"FadeListBySpeed texts", [] { return U::FadeListBySpeed(std::vector<U::Text>{}, 1, 0, false); }},
      {"FadeListBySpeed images", [] { return U::FadeListBySpeed(std::vector<U::Img>{}, 1, 0, false); }},
      {"ShiftListColours texts",
       [] { return U::ShiftListColours(std::vector<U::Text>{}, Color::Red(), 1, true); }},
      {"ShiftListColours images",
       [] { return U::ShiftListColours(std::vector<U::Img>{}, 1, Color::Red(), false); }},
  };
  // Paired with the cases by position, so a case added above needs its number at the same index
  // here. The values are the trailing frames that the full lists add: scaling two elements took 5
  // + 5 + 1 frames, and with no elements the 1 remains.
  const std::vector<int> expected = {0, 0, 0, 1, 1, 1, 1, 1, 1};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    frames = 0;
    EXPECT_EQ(FramesToEnd(cases[i].second()), expected[i]);
  }
}

TEST_F(UIUtilityTest, OneSecondMoveAtSixtyFramesWritesStartThenAboutSixtyStepsThenTheTarget) {
  // Sets the frame time to 1/60 s before the routine starts, replacing the 0.25 s left by the
  // fixture.
  engine.Step(1.0f / 60.0f);
  a.rect->anchored_position = {10, 20};
  std::vector<Vec2> written;
  auto sample_now = [&] { written.push_back(a.rect->anchored_position); };
  handle = host->StartTask(UIUtility::MoveTransformOverTime(a.rect, {610, 20}, 1.0f));
  // The routine has already run up to its first wait, so this first sample is the start value.
  sample_now();
  int frames_after_target = -1;
  for (int f = 0; f < 200 && Running(); ++f) {
    engine.Step(1.0f / 60.0f);
    // Counting before the target check makes the frame that writes the target number 0 and the
    // next one number 1, the frame in which the routine must end.
    if (frames_after_target >= 0) ++frames_after_target;
    // Nothing is recorded in the frame the routine ends, so the target appears once, as the last
    // sample.
    if (Running()) sample_now();
    if (frames_after_target < 0 && written.back() == Vec2{610, 20}) frames_after_target = 0;
  }
  EXPECT_FALSE(Running());
  EXPECT_EQ(frames_after_target, 1);
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(written.front(), (Vec2{10, 20}));
  EXPECT_EQ(written.back(), (Vec2{610, 20}));
  const size_t between = written.size() - 2;
  // Sixty float additions of 1/60 may land just below 1 or reach it. If they reach it, frame 60
  // writes the target and 59 values lie between; otherwise one more step is needed and there are
  // 60.
  EXPECT_TRUE(between == 59 || between == 60) << between;
  for (size_t i = 1; i + 1 < written.size(); ++i) EXPECT_GT(written[i].x, written[i - 1].x);
}

TEST_F(UIUtilityTest, StartValuesAreReadAtTheFirstStepNotWhenCalled) {
  // The call only creates the task; the routine's body first runs in StartTask, which is why the
  // position set in between becomes the start.
  Task move = UIUtility::MoveTransformOverTime(a.rect, {100, 0}, 1);
  a.rect->anchored_position = {50, 0};  // after the call, before the start
  host->StartTask(std::move(move));
  EXPECT_EQ(a.rect->anchored_position, (Vec2{50, 0}));
  Step(2);
  EXPECT_FLOAT_EQ(a.rect->anchored_position.x, 75);  // halfway from 50
}

TEST_F(UIUtilityTest, SmoothStepEasesAndScaleModesDiffer) {
  host->StartTask(UIUtility::MoveTransformOverTimeSmoothStep(a.rect, {100, 0}, 1));
  // Three different components let the checks tell a blend of each component from a uniform scale.
  // The move started above touches the position alone, so both can run on one rectangle.
  a.rect->local_scale = {1, 3, 5};
  b.rect->local_scale = {1, 3, 5};
  host->StartTask(UIUtility::ScaleOverTime(a.rect, 2, 1, false));
  host->StartTask(UIUtility::ScaleOverTime(b.rect, 2, 1, true));
  Step(1);  // t = 0.25
  // Smooth step is 3t² - 2t³; at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, so x is 15.625 where
  // a linear move would be at 25.
  EXPECT_FLOAT_EQ(a.rect->anchored_position.x, 100 * (3 * 0.0625f - 2 * 0.015625f));
  EXPECT_FLOAT_EQ(a.rect->local_scale.y, 3 + (2 - 3) * 0.25f);  // linear: each component from its own start
  // The depth scale heads for 1, not for the target 2: from 5 it has come to 4 after a quarter of
  // the time.
  EXPECT_FLOAT_EQ(a.rect->local_scale.z, 5 + (1 - 5) * 0.25f);
  EXPECT_FLOAT_EQ(b.rect->local_scale.y, b.rect->local_scale.x);  // smooth: uniform from the x scale
  EXPECT_FLOAT_EQ(b.rect->local_scale.z, 1);
  Step(3);
  EXPECT_EQ(a.rect->local_scale, (engine::Vec3{2, 2, 1}));
  EXPECT_EQ(b.rect->local_scale, (engine::Vec3{2, 2, 1}));
}

TEST_F(UIUtilityTest, ZeroDurationsWriteTheEndValueAtOnce) {
  host->StartTask(UIUtility::ScaleOverTime(a.rect, 3, 0, true));
  // Checked without any frame: with no duration the end value is written inside StartTask.
  EXPECT_EQ(a.rect->local_scale, (engine::Vec3{3, 3, 1}));
  a.text->color = {1, 1, 1, 0.5f};
  frames = 0;
  // The alpha is already at the target, so the four fading steps fall away and the two trailing
  // frames of a text fade by speed are what is left.
  EXPECT_EQ(FramesToEnd(UIUtility::FadeBySpeed(UIUtility::Text(a.text), 2, 0.5f)),
            2);  // already there: one write
  EXPECT_FLOAT_EQ(a.text->color.a, 0.5f);
  // No colour step ran, so the whole colour is taken, alpha included.
  host->StartTask(UIUtility::ShiftColour(UIUtility::Img(a.image), 0, Color{0, 0, 1, 0.25f}));
  EXPECT_EQ(a.image->color, (Color{0, 0, 1, 0.25f}));
}

TEST_F(UIUtilityTest, A270DegreeTurnTakesTheShortArcAndEndsAt270) {
  host->StartTask(UIUtility::RotateTransformOverTime(a.rect, 270, 1, true));
  Step(2);  // halfway
  // A turn to 270 degrees is the same as one to -90, and the shorter way leads through -45 at the
  // halfway point.
  EXPECT_NEAR(a.rect->LocalRotationDegrees(), -45, 1e-3);
  Step(2);
  // The end is checked on a turned axis, because 270 and -90 degrees describe the same rotation
  // and reading back an angle could give either.
  const engine::Vec3 x_axis = a.rect->rotation().Rotate({1, 0, 0});
  EXPECT_NEAR(x_axis.x, 0, 1e-5);
  EXPECT_NEAR(x_axis.y, -1, 1e-5);  // 270 degrees about z
  // With the last argument false the turn goes the other way, so 30 gives -30; the zero duration
  // applies it at once.
  host->StartTask(UIUtility::RotateTransformOverTime(b.rect, 30, 0, false));
  EXPECT_NEAR(b.rect->LocalRotationDegrees(), -30, 1e-3);
}

TEST_F(UIUtilityTest, ColourShiftOfAHalfTransparentTextKeepsItsAlpha) {
  a.text->color = {1, 1, 1, 0.5f};
  std::vector<Color> seen;
  // Records the colour after each frame, so the alpha is checked all along the shift and not just
  // at its end.
  sample = [&] { seen.push_back(a.text->color); };
  frames = 0;
  FramesToEnd(UIUtility::ShiftColour(UIUtility::Text(a.text), 1, Color::Red()));
  ASSERT_GE(seen.size(), 4u);
  for (const Color& c : seen) EXPECT_FLOAT_EQ(c.a, 0.5f);
  // The second sample is halfway: green has gone from 1 to 0.5 on its way to 0.
  EXPECT_FLOAT_EQ(seen[1].g, 0.5f);  // t = 0.5
  EXPECT_EQ(a.text->color, (Color{1, 0, 0, 0.5f}));
}

TEST_F(UIUtilityTest, TheColourShiftEndsWithTheLastAlphaItSaw) {
  a.text->color = {1, 1, 1, 0.5f};
  host->StartTask(UIUtility::ShiftColour(UIUtility::Text(a.text), 1, Color::Green()));
  Step(3);                 // the last interpolating step saw alpha 0.5
  a.text->color.a = 0.9f;  // changed before the end value is written
  Step(1);
  // The end value carries the alpha read in frame 3, so the 0.9 set from outside is overwritten.
  EXPECT_EQ(a.text->color, (Color{0, 1, 0, 0.5f}));
}

TEST_F(UIUtilityTest, AFadeAndAColourShiftOnOneElementCombine) {
  a.text->color = Color::White();
  host->StartTask(UIUtility::FadeOverTime(UIUtility::Text(a.text), 1, 0));
  host->StartTask(UIUtility::ShiftColour(UIUtility::Text(a.text), 1, Color::Blue()));
  Step(3);  // both at t = 0.75 (the shift saw the fade's alpha of t = 0.5 before it)
  // Red goes from 1 to 0 by the shift and alpha from 1 to 0 by the fade; after three of four steps
  // both stand at 0.25, so neither routine undoes the other's part of the colour.
  EXPECT_FLOAT_EQ(a.text->color.r, 0.25f);
  EXPECT_FLOAT_EQ(a.text->color.a, 0.25f);
}

TEST_F(UIUtilityTest, RoutinesStandStillWhileTimeIsScaledToZero) {
  host->StartTask(UIUtility::MoveTransformOverTime(a.rect, {100, 0}, 1));
  Step(1);
  engine.SetTimeScale(0);
  // The time of the previous frame was counted before the scale dropped, so this frame still moves
  // from 25 to 50.
  Step(1);  // writes the value it had reached, then keeps it
  EXPECT_FLOAT_EQ(a.rect->anchored_position.x, 50);
  Step(50);
  EXPECT_FLOAT_EQ(a.rect->anchored_position.x, 50);
  engine.SetTimeScale(1);
  Step(3);
  EXPECT_EQ(a.rect->anchored_position, (Vec2{100, 0}));
}

// A destroyed element ends the move, turn, fade and colour routines with an error at their
// next step; the scale routine skips its writes and keeps its time.
TEST_F(UIUtilityTest, AnElementDestroyedMidRoutine) {
  using U = UIUtility;
  // The name has a second use here: it is also the text looked for in the error log, so it must be
  // the routine's own name as the message gives it.
  struct DCase {
    const char* name;
    std::function<Task(const Element&)> make;
    int ends_in_frame;
    bool error;
  };
  const std::vector<DCase> cases = {
      {"MoveTransformOverTime",
       [](auto& x) {
         return U::MoveTransformOverTime(x.rect, {1, 1}, 1);
       },
       2, true},
      {"RotateTransformOverTime", [](auto& x) { return U::RotateTransformOverTime(x.rect, 90, 1, true); }, 2,
       true},
      {"FadeOverTime", [](auto& x) { return U::FadeOverTime(U::Img(x.image), 1, 0); }, 2, true},
      {"ShiftColour", [](auto& x) { return U::ShiftColour(U::Text(x.text), 1, Color::Red()); }, 2, true},
      {"ScaleOverTime", [](auto& x) { return U::ScaleOverTime(x.rect, 2, 1, true); }, 5, false},
  };
  for (const DCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    Element x = Make(c.name, nullptr);
    frames = 0;
    // Started directly and not through FramesToEnd, because the element has to be destroyed
    // between the start and the first frame. The task belongs to the host, so it outlives the
    // element.
    handle = host->StartTask(c.make(x));
    engine.Destroy(x.object);  // gone at the end of the next frame
    // The element still exists during frame 1 and is removed at its end, so frame 2 is the first
    // in which a routine can notice; four of the five end there, and scaling goes on to its usual
    // frame 5.
    Step(1);
    while (Running() && frames < 20) Step();
    EXPECT_EQ(frames, c.ends_in_frame);
    EXPECT_EQ(log.Contains(c.name, engine::LogLevel::Error), c.error);
  }
}

TEST_F(UIUtilityTest, ShortTargetAndColourListsEndWithAnErrorAtTheFirstMissingEntry) {
  using U = UIUtility;
  frames = 0;
  // The first element has its target and moves for its full 5 frames; the list stops when it comes
  // to the second one.
  EXPECT_EQ(FramesToEnd(U::MoveTransformsOverTime({a.rect, b.rect}, {{100, 0}}, 1, false)), 5);
  EXPECT_EQ(a.rect->anchored_position, (Vec2{100, 0}));
  EXPECT_EQ(b.rect->anchored_position, (Vec2{0, 0}));
  EXPECT_TRUE(log.Contains("no target for element 1", engine::LogLevel::Error));
  frames = 0;
  // With no colours at all, the very first element fails inside StartTask, so no frame passes.
  EXPECT_EQ(
      FramesToEnd(U::ShiftListColours({U::Text(a.text), U::Text(b.text)}, std::vector<Color>{}, 1, true)), 0);
  EXPECT_TRUE(log.Contains("no colour for element 0", engine::LogLevel::Error));
  // A plain call and not a task: the first position is set right away, before the error about the
  // second.
  U::SetTransformListPositions({a.rect, b.rect}, {{7, 8}});
  EXPECT_EQ(a.rect->anchored_position, (Vec2{7, 8}));
  EXPECT_TRUE(log.Contains("SetTransformListPositions: no target for element 1", engine::LogLevel::Error));
  // Positions beyond the number of elements are ignored.
  U::SetTransformListPositions({a.rect, b.rect}, {{1, 2}, {3, 4}, {5, 6}});
  EXPECT_EQ(b.rect->anchored_position, (Vec2{3, 4}));
}

TEST_F(UIUtilityTest, SimultaneousBySpeedListEndsWithItsLastElement) {
  a.rect->anchored_position = {0, 0};
  b.rect->anchored_position = {0, 0};
  frames = 0;
  // The first element has twice as far to go as the last one.
  EXPECT_EQ(FramesToEnd(UIUtility::MoveTransformsBySpeed({a.rect, b.rect}, {{200, 0}, {100, 0}}, 100, true)),
            5);
  EXPECT_EQ(b.rect->anchored_position, (Vec2{100, 0}));
  EXPECT_FLOAT_EQ(a.rect->anchored_position.x, 125);  // 5 of its 8 steps
  // The first element's own routine keeps running after the list has ended and covers the
  // remaining 75 units in three steps.
  Step(3);
  EXPECT_EQ(a.rect->anchored_position, (Vec2{200, 0}));
}

TEST_F(UIUtilityTest, NonSimultaneousColourShiftsStillStartTogether) {
  frames = 0;
  EXPECT_EQ(FramesToEnd(UIUtility::ShiftListColours({UIUtility::Img(a.image), UIUtility::Img(b.image)}, 1,
                                                    Color::Black(), false)),
            1);
  // When the list ends in frame 1 both images have gone a quarter of the way from 1 to 0; had the
  // second waited for the first, it would still be at 1.
  EXPECT_FLOAT_EQ(a.image->color.r, 0.75f);
  EXPECT_FLOAT_EQ(b.image->color.r, 0.75f);
}

// A container with its own text and image and one child text: its own text and image are listed
// twice, so sequentially the text fades three times in a row and the image twice.
TEST_F(UIUtilityTest, ContainerFadesListTheContainerTwice) {
  using U = UIUtility;
  struct CCase {
    const char* name;
    bool by_speed, simultaneous;
    int ends_in_frame;
  };
  // Each total includes one frame of the container routine itself. Over time in sequence: texts 3
  // × 5 = 15, images 2 × 5 + 1 = 11, plus 1 is 27. By speed in sequence, a repeated fade keeps
  // just its trailing frames, 2 for a text and 1 for an image: texts 6 + 2 + 6 + 1 = 15, images 5
  // + 1 + 1 = 7, plus 1 is 23. By speed side by side: 6 + 1 + 1 = 8.
  const std::vector<CCase> cases = {
      {"over time, simultaneous: waits for the longer text list", false, true, 6},
      {"over time, sequential: 3 text fades, then 2 image fades", false, false, 27},
      {"by speed, simultaneous", true, true, 8},
      // the repeated text and image fades find alpha 0 already and take no time
      {"by speed, sequential", true, false, 23},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    Element box = Make("Box", nullptr);
    SceneObject* child = box.object->CreateChild("Child");
    child->AddComponent<UiRect>();
    auto* child_text = child->AddComponent<TextLabel>();
    frames = 0;
    const int ended = FramesToEnd(c.by_speed ? U::FadeContainerBySpeed(box.rect, 1, 0, c.simultaneous)
                                             : U::FadeOverTime(box.rect, 1, 0, c.simultaneous));
    EXPECT_EQ(ended, c.ends_in_frame);
    EXPECT_FLOAT_EQ(box.text->color.a, 0);
    EXPECT_FLOAT_EQ(box.image->color.a, 0);
    EXPECT_FLOAT_EQ(child_text->color.a, 0);
    // Removes the box and its child at once, without waiting for a frame, before the next case
    // builds its own.
    engine.DestroyImmediate(box.object);
  }
}

TEST_F(UIUtilityTest, InnerRoutinesLiveOnTheUtilityNotOnTheCaller) {
  host->StartTask(
      UIUtility::FadeListOverTime({UIUtility::Img(a.image), UIUtility::Img(b.image)}, 1, 0, true));
  Step(1);
  // Disabling the host stops the tasks started on it. The element fades were started on the
  // UIUtility object, so they reach 0 during the frames below.
  host->SetEnabled(false);  // the list routine stops; its element fades go on
  Step(4);
  EXPECT_FLOAT_EQ(a.image->color.a, 0);
  EXPECT_FLOAT_EQ(b.image->color.a, 0);

  host->SetEnabled(true);
  a.image->color.a = 1;
  // A fade by speed also hands its work to an inner fade on the utility object, which the
  // destruction below shows.
  host->StartTask(UIUtility::FadeBySpeed(UIUtility::Img(a.image), 1, 0));
  Step(1);
  engine.DestroyImmediate(UIUtility::Instance()->scene_object());  // takes the inner fade with it
  Step(4);
  // One frame had taken the alpha from 1 to 0.75; with the inner fade gone, four more frames
  // change nothing.
  EXPECT_FLOAT_EQ(a.image->color.a, 0.75f);
}

TEST_F(UIUtilityTest, InstanceIsOnePersistentObject) {
  UIUtility* first = UIUtility::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->scene_object()->name, "[Singleton] UIUtility");
  EXPECT_EQ(first->scene_object()->scene(), &engine.persistent_scene());
  EXPECT_EQ(UIUtility::Instance(), first);
}

TEST_F(UIUtilityTest, APlacedInstanceIsFoundAndNotMadePersistent) {
  UIUtility* placed = engine.active_scene().CreateRoot("Placed")->AddComponent<UIUtility>();
  EXPECT_EQ(UIUtility::Instance(), placed);
  EXPECT_EQ(placed->scene_object()->scene(), &engine.active_scene());
  engine.active_scene().CreateRoot("Second")->AddComponent<UIUtility>();
  EXPECT_EQ(UIUtility::Instance(), placed);  // two in the scenes: the registered one, nothing created
  // The utility lives on the object named "Placed", so finding nothing under the generated name
  // shows that no extra object was made.
  EXPECT_EQ(engine.FindByName("[Singleton] UIUtility"), nullptr);
}

TEST_F(UIUtilityTest, ASpeedThatIsNotAboveZeroIsRefused) {
  // NaN is in the list because every ordered comparison with it is false: a test for "speed <= 0"
  // would let it through.
  for (float speed : {0.0f, -1.0f, NAN}) {
    frames = 0;
    // Refused inside StartTask, before any frame, so the count stays 0 and need not be reset
    // between the two calls.
    EXPECT_EQ(FramesToEnd(UIUtility::MoveTransformBySpeed(a.rect, {100, 0}, speed)), 0);
    EXPECT_EQ(FramesToEnd(UIUtility::FadeBySpeed(UIUtility::Text(a.text), speed, 0)), 0);
  }
  // Position and alpha still have their initial values: a refused routine writes nothing to its
  // element.
  EXPECT_EQ(a.rect->anchored_position, (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(a.text->color.a, 1);
  EXPECT_TRUE(log.Contains("the speed must be above 0", engine::LogLevel::Error));
}

}  // namespace
