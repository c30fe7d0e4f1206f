// The message helper headless: fading messages on their schedule, the real-time countdown on
// the engine's manual clock, and the named-child search.
#include "game/state/helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;
using engine::ui::TextLabel;

// Runs the countdown's stepped task.
class CountdownHost : public engine::Behaviour {
  SW_COMPONENT(CountdownHost)
};

class HelperTest : public GameFixture {
 protected:
  // The label's object starts inactive, so a test that later finds it active knows the helper
  // switched it on. The host sits on a root of its own, so switching the panel off leaves it
  // active.
  HelperTest() {
    panel = engine.active_scene().CreateRoot("Panel");
    SceneObject* text = panel->CreateChild("Text");
    label = text->AddComponent<TextLabel>();
    text->SetActive(false);
    host = engine.active_scene().CreateRoot("Host")->AddComponent<CountdownHost>();
    Frames(1);
  }
  // Steps frames until `seconds` have passed since the last Mark().
  void RunTo(float seconds) {
    // Frames are counted at 60 per second and rounded to the nearest one. The target counts from
    // the last Mark() and only the difference is stepped: 0.15 s is frame 9 and 0.36 s is frame
    // 22, so the second call steps 13 more. Times must therefore rise between marks.
    const int target = static_cast<int>(seconds * 60.0f + 0.5f);
    Frames(target - frames_since_mark);
    frames_since_mark = target;
  }
  void Mark() { frames_since_mark = 0; }
  engine::ManualClock& clock() { return static_cast<engine::ManualClock&>(engine.clock()); }

  SceneObject* panel = nullptr;
  TextLabel* label = nullptr;
  CountdownHost* host = nullptr;
  int frames_since_mark = 0;
};

TEST_F(HelperTest, MessageFadesInStaysAndFadesOutThenHides) {
  struct Sample {
    float t;
    float min_alpha, max_alpha;
    bool shown;
  };
  // Fade in 0.3 s, stay 1 s, fade out 0.3 s; a frame of slack around each edge.
  const Sample samples[] = {
      {0.15f, 0.05f, 0.95f, true}, {0.36f, 1, 1, true},        {1.25f, 1, 1, true},
      {1.45f, 0.05f, 0.95f, true}, {1.55f, 0.0f, 0.95f, true}, {1.70f, 0, 0, false},
  };
  // The message begins at 0 and its fade-out runs from 1.3 s to 1.6 s. The samples at 0.15 s and
  // 1.45 s fall halfway through the two fades, and the one at 1.70 s comes after the end.
  for (bool with_parent : {false, true}) {
    SCOPED_TRACE(with_parent ? "with parent" : "plain");
    // For the "with parent" run the panel starts switched off, so the label can only be active in
    // the hierarchy if the helper activates the parent as well.
    panel->SetActive(!with_parent);
    label->SetText("old");
    // The alpha given is ignored: the message always rises to full alpha.
    const engine::Color given{1, 0, 0, 0.4f};
    if (with_parent)
      Helper::ShowMessageWithParent(label, "Low Cash", given, 1);
    else
      Helper::ShowMessage(label, "Low Cash", given, 1);
    Mark();
    EXPECT_EQ(label->text, "Low Cash");
    EXPECT_TRUE(label->scene_object()->active_in_hierarchy());
    // No frame has run since the call: text, tint and zero alpha must already be in place, or the
    // old message would flash up for a frame.
    EXPECT_EQ(label->color, (engine::Color{1, 0, 0, 0}));
    for (const Sample& s : samples) {
      SCOPED_TRACE(s.t);
      RunTo(s.t);
      EXPECT_GE(label->color.a, s.min_alpha);
      EXPECT_LE(label->color.a, s.max_alpha);
      EXPECT_EQ(label->scene_object()->active_self(), s.shown);
      EXPECT_EQ(label->color.r, 1);
      EXPECT_EQ(label->color.g, 0);
      EXPECT_EQ(label->color.b, 0);
    }
    // Only the "with parent" variant hides the parent; the plain one leaves it as it was.
    EXPECT_EQ(panel->active_self(), !with_parent);
  }
}

TEST_F(HelperTest, SecondMessageShowsAtOnceButTheFirstStillHidesOnItsOwnSchedule) {
  Helper::ShowMessage(label, "First", {0, 0, 1, 1}, 1);
  // Both messages are timed from here: the first ends at 1.6 s, while the second, started at 0.8
  // s, would end by itself at 2.4 s.
  Mark();
  RunTo(0.8f);
  EXPECT_EQ(label->color.a, 1);
  Helper::ShowMessage(label, "Second", {0, 1, 0, 1}, 1);
  EXPECT_EQ(label->text, "Second");
  EXPECT_EQ(label->color, (engine::Color{0, 1, 0, 0}));
  // The second message is 0.2 s into its own fade-in, so it is partly visible.
  RunTo(1.0f);
  EXPECT_GT(label->color.a, 0);
  EXPECT_TRUE(label->scene_object()->active_self());
  RunTo(1.70f);  // the first message's end
  EXPECT_FALSE(label->scene_object()->active_self());
  EXPECT_EQ(label->text, "Second");
  RunTo(2.6f);  // the second one's fade-out ends too, without harm
  EXPECT_FALSE(label->scene_object()->active_self());
}

TEST_F(HelperTest, CountdownStartsFromWholeMinutesLessTheTimeGone) {
  struct Case {
    float minutes;
    int seconds_ago;
    // Whole minutes times 60 less the seconds gone: 1440 minutes are 86400 s, and 86370 s have
    // passed, which leaves 30.
    const char* logged;
    // The label is read after one frame, so slightly less than the logged total remains and the
    // shown second is already one lower: 1801 becomes 1800, shown as 0:30:0. The parts are not
    // padded with zeros.
    const char* first_label;
  };
  const Case cases[] = {
      {1440, 23 * 3600 + 59 * 60 + 30, "30 total seconds...", "Next in 0:0:29"},
      {1.9f, 0, "60 total seconds...", "Next in 0:0:59"},        // the fraction of a minute is dropped
      {2880, 0, "172800 total seconds...", "Next in 23:59:59"},  // whole days are not shown
      {90, 3599, "1801 total seconds...", "Next in 0:30:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Ends the countdown of the case before, which shares this host and would go on writing to the
    // same label.
    host->StopAllTasks();
    log.Clear();
    label->SetText("untouched");
    // Moving the start back from the manual clock's present gives an exact elapsed time without
    // stepping through hours of frames.
    const engine::LocalTime start = clock().Now() - std::chrono::seconds(c.seconds_ago);
    Helper::StartRealtimeCountdown(host, start, c.minutes, "Next in {0}", label, nullptr);
    Frames(1);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_EQ(label->text, c.first_label);
  }
}

TEST_F(HelperTest, CountdownTicksInRealTimeAndCallsBackAtTheEnd) {
  // A time scale of zero stops scaled time, so the second pass shows that the countdown follows
  // the clock instead.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    host->StopAllTasks();
    engine.SetTimeScale(scale);
    label->SetText("");
    int ended = 0;
    std::vector<std::string> shown;
    const engine::LocalTime start = clock().Now() - std::chrono::seconds(23 * 3600 + 59 * 60 + 30);
    Helper::StartRealtimeCountdown(host, start, 1440, "Next in {0}", label, [&ended] { ++ended; });
    Mark();
    // Runs 1770 single frames, or 29.5 s of the remaining 30, and records each change of the
    // label, so a skipped or repeated second would show in the list.
    for (int f = 0; f < 29 * 60 + 30; ++f) {
      Frames(1);
      if (shown.empty() || shown.back() != label->text) shown.push_back(label->text);
    }
    EXPECT_EQ(ended, 0) << "29.5 s";
    ASSERT_EQ(shown.size(), 30u);
    // The thirty texts run from 29 down to 0. Zero already shows during the last half second,
    // while the callback is still waiting.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(shown[i], "Next in 0:0:" + std::to_string(29 - i));
    Seconds(1);
    EXPECT_EQ(ended, 1) << "30.5 s";
    // More time after the end must not call back a second time.
    Seconds(3);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(label->text, "Next in 0:0:0");
  }
}

TEST_F(HelperTest, CountdownAlreadyOverCallsBackAtOnceAndNeverWritesTheLabel) {
  label->SetText("untouched");
  int ended = 0;
  // A 24-hour countdown begun 25 hours ago stands at 86400 - 90000 = -3600 s.
  const engine::LocalTime start = clock().Now() - std::chrono::hours(25);
  Helper::StartRealtimeCountdown(host, start, 1440, "Next in {0}", label, [&ended] { ++ended; });
  Frames(1);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(log.Contains("-3600 total seconds..."));
  Seconds(3);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(label->text, "untouched");
}

TEST_F(HelperTest, FindChildSearchesTheWholeSubtreeDepthFirst) {
  // Root
  //   Closed (inactive)
  //     Deep
  //       Target   <- depth first finds this one
  //   Target
  //   Other
  SceneObject* root = engine.active_scene().CreateRoot("Root");
  SceneObject* closed = root->CreateChild("Closed");
  SceneObject* deep_target = closed->CreateChild("Deep")->CreateChild("Target");
  // This Target is a direct child of Root, so a search level by level would return it instead of
  // the deeper one.
  root->CreateChild("Target");
  SceneObject* other = root->CreateChild("Other");
  // The expected match lies under an inactive object, so the search must not skip inactive
  // branches.
  closed->SetActive(false);
  struct Case {
    SceneObject* parent;
    const char* name;
    SceneObject* found;
  };
  // The parent itself counts as a match, names must agree in full and in case, the search stays
  // inside the given subtree, and a null parent yields null.
  const Case cases[] = {
      {root, "Root", root},       {root, "Target", deep_target}, {root, "Deep", deep_target->parent()},
      {root, "Missing", nullptr}, {root, "target", nullptr},     {root, "Targe", nullptr},
      {other, "Target", nullptr}, {nullptr, "Root", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Helper::FindChild(c.parent, c.name), c.found);
  }
}

}  // namespace
