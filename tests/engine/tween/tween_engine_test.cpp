// The tween engine in game time: a fading message, time scale, loops, kill and pause by
// target, destroyed targets, and every kind of value a tween can drive.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/canvas_group.h"
#include "tests/engine/tween/tween_test_support.h"

namespace engine::tween {
namespace {

using testing::kFrame;
using testing::TweenTest;

// What a fading on-screen message does: in over 0.3 s, stay 1 s, out over 0.3 s, hide.
TEST_F(TweenTest, FadeInStayFadeOutThenHide) {
  // Transparent red: the fade moves alpha from 0, and the red lets the end of the test show that
  // the other channels stayed put.
  label->color = {1, 0, 0, 0};
  int completions = 0;
  // The fade-out is created inside the fade-in's completion, so its 1 s delay counts from frame
  // 18, where the fade-in ends. Both callbacks capture locals by reference, which is fine while
  // the frames run inside this test.
  tweens().Alpha(label, 1, 0.3f).OnComplete([&] {
    tweens().Alpha(label, 0, 0.3f).SetDelay(1).OnComplete([&] {
      ++completions;
      label_object->SetActive(false);
    });
  });

  std::vector<float> fade_in;
  // 0.3 s is 18 frames, stepped singly so that each alpha can be compared with the one before it.
  for (int f = 1; f <= 18; ++f) {
    Frames(1);
    fade_in.push_back(label->color.a);
  }
  for (size_t i = 1; i < fade_in.size(); ++i) EXPECT_GT(fade_in[i], fade_in[i - 1]) << "frame " << i + 1;
  EXPECT_GT(fade_in.front(), 0);
  EXPECT_EQ(fade_in.back(), 1) << "exactly 1 at 0.3 s";

  Frames(60);  // the stay: frames 19..78
  EXPECT_NEAR(label->color.a, 1, 1e-4);
  // Frame 87, which is 9 frames into the 18 of the fade-out.
  Frames(9);
  EXPECT_GT(label->color.a, 0);
  EXPECT_LT(label->color.a, 1);
  Frames(8);  // frame 95
  EXPECT_GT(label->color.a, 0);
  EXPECT_TRUE(label_object->active_self());
  Frames(1);  // frame 96: 0.3 + 1 + 0.3 s
  EXPECT_EQ(label->color.a, 0);
  EXPECT_FALSE(label_object->active_self());
  EXPECT_EQ((Color{label->color.r, label->color.g, label->color.b, 1}), Color::Red())
      << "only the alpha moved";
  // Extra frames would expose a callback that fires twice or a tween that stays on the list.
  Frames(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().active_count(), 0);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
  // 60 units in 60 frames at a linear pace, so x equals the number of full-speed frames played.
  tweens().Move(box, {60, 0, 0}, 1).SetEase(Ease::Linear);
  SceneObject* other = engine.active_scene().CreateRoot("Other");
  tweens().Move(other, {60, 0, 0}, 1).SetEase(Ease::Linear).SetUnscaledTime();

  Frames(15);
  EXPECT_NEAR(box->transform.local_position.x, 15, 1e-3);
  engine.SetTimeScale(0);
  // The scaled tween holds at 15 while the unscaled one goes on to 15 + 30 = 45.
  Frames(30);
  EXPECT_NEAR(box->transform.local_position.x, 15, 1e-3);
  EXPECT_NEAR(other->transform.local_position.x, 45, 1e-3);
  engine.SetTimeScale(0.5f);
  // 30 frames at half speed are worth 15, which takes x from 15 to 30.
  Frames(30);
  EXPECT_NEAR(box->transform.local_position.x, 30, 1e-3);
  engine.SetTimeScale(1);
  // 30 units are left at full speed, so 29 frames must fall short and one more must land exactly.
  Frames(29);
  EXPECT_LT(box->transform.local_position.x, 60);
  Frames(1);
  EXPECT_EQ(box->transform.local_position.x, 60);
}

TEST_F(TweenTest, DelaysAlsoWaitInGameTime) {
  tweens().Scale(box, {3, 3, 3}, 0.5f).SetDelay(0.5f);
  engine.SetTimeScale(0);
  // Longer than the 60 frames of delay and tween together, so a delay that ignored the time scale
  // would have finished here.
  Frames(100);
  engine.SetTimeScale(1);
  Frames(30);
  EXPECT_NEAR(box->transform.local_scale.x, 1, 1e-4) << "the start value is read after the delay";
  Frames(30);
  EXPECT_EQ(box->transform.local_scale, (Vec3{3, 3, 3}));
}

TEST_F(TweenTest, LoopsEndOnTheRightValue) {
  struct Case {
    int loops;
    LoopType type;
    float end;
  };
  // Loops count single passes, not round trips: an odd number of yoyo passes ends at 10, an even
  // number back at 0.
  const Case cases[] = {{1, LoopType::Yoyo, 10},
                        {2, LoopType::Yoyo, 0},
                        {3, LoopType::Yoyo, 10},
                        {2, LoopType::Restart, 10},
                        {0, LoopType::Restart, 10}};  // 0 plays once
  for (const Case& c : cases) {
    // The tween starts from the current position, and an earlier case may have left the box at 10,
    // where a move to 10 would prove nothing.
    box->transform.SetLocalPosition({});
    int done = 0;
    tweens().Move(box, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      ++done;
    });
    // Zero loops still plays one pass. With 30 frames a pass, 3 loops must be unfinished at frame
    // 89 and done at frame 90.
    const int plays = std::max(1, c.loops);
    Frames(30 * plays - 1);
    EXPECT_EQ(done, 0) << c.loops;
    Frames(1);
    EXPECT_EQ(done, 1) << c.loops;
    EXPECT_EQ(box->transform.local_position.x, c.end) << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : "");
  }
}

TEST_F(TweenTest, YoyoPlaysBackwardsAndForeverLoopsNeverComplete) {
  bool done = false;
  const TweenHandle h =
      tweens().Scale(box, {2, 2, 2}, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        done = true;
      });
  Frames(30);
  EXPECT_NEAR(box->transform.local_scale.x, 2, 1e-4);
  Frames(15);
  EXPECT_NEAR(box->transform.local_scale.x, 1.5f, 1e-3) << "half way back";
  // 15 frames finish the way back, then 600 make ten round trips of 60 frames each.
  Frames(15 + 600);
  EXPECT_NEAR(box->transform.local_scale.x, 1, 1e-3) << "after a whole number of round trips";
  EXPECT_FALSE(done);
  EXPECT_TRUE(h.IsActive());
}

TEST_F(TweenTest, KillPauseAndResumeByTarget) {
  auto* rect = label_object->GetComponent<ui::UiRect>();
  int completions = 0;
  tweens().Scale(label_object, {2, 2, 2}, 1).OnComplete([&] { ++completions; });
  tweens().AnchorPosition(rect, {100, 0}, 1).OnComplete([&] { ++completions; });
  tweens().Move(box, {5, 0, 0}, 1).OnComplete([&] { ++completions; });

  Frames(10);
  // The scale tween targets the object and the anchor tween its rectangle component; asking by
  // object finds both.
  EXPECT_EQ(tweens().PauseTweensOf(label_object), 2) << "the object's own tweens and its components'";
  const Vec2 paused_at = rect->anchored_position;
  Frames(10);
  EXPECT_EQ(rect->anchored_position, paused_at);
  EXPECT_EQ(tweens().ResumeTweensOf(rect), 1) << "by component: only that component's";
  Frames(1);
  EXPECT_NE(rect->anchored_position, paused_at);

  // One of the two is still paused and the other is running, so the count shows that paused tweens
  // are killed as well.
  EXPECT_EQ(tweens().KillTweensOf(label_object), 2);
  const Vec3 killed_at = label_object->transform.local_scale;
  // Long enough for the 1 s tweens to end, so the single completion is that of the box, which was
  // never paused or killed.
  Frames(120);
  EXPECT_EQ(label_object->transform.local_scale, killed_at) << "a killed tween leaves the value where it was";
  EXPECT_EQ(box->transform.local_position.x, 5);
  EXPECT_EQ(completions, 1) << "killing does not complete";
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  int completions = 0;
  TweenHandle h = tweens().Rotate(box, {0, 90, 0}, 2).OnComplete([&] { ++completions; });
  Frames(5);
  // Writes the end value and runs the callback during the call, with no frame in between, although
  // just 5 of 120 frames have played.
  h.Kill(true);
  EXPECT_NEAR(box->transform.local_rotation.ToEuler().y, 90, 1e-3);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.IsActive());
  // The handle is already dead, so a second kill must not complete the tween again.
  h.Kill(true);
  EXPECT_EQ(completions, 1);

  tweens().Alpha(label, 0, 1).OnComplete([&] { ++completions; });
  tweens().Colour(label, Color::Blue(), 1);
  // Order shows in the alpha: the first tween sets it to 0, then the colour tween sets all four
  // channels and leaves 1. The other order would end at 0. The colour tween has no callback, so
  // completions rises by one.
  EXPECT_EQ(tweens().KillTweensOf(label, true), 2);
  EXPECT_EQ(label->color, (Color{0, 0, 1, 1})) << "both jumped, in the order they were made";
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, HandlesPauseResumeAndKillOneTween) {
  TweenHandle a = tweens().Move(box, {60, 0, 0}, 1).SetEase(Ease::Linear);
  Frames(10);
  a.Pause();
  EXPECT_TRUE(tweens().IsPaused(a.id()));
  // These paused frames add nothing, so x stays at the 10 units of the first 10 frames.
  Frames(20);
  EXPECT_NEAR(box->transform.local_position.x, 10, 1e-3);
  a.Resume();
  Frames(10);
  EXPECT_NEAR(box->transform.local_position.x, 20, 1e-3);
  a.Kill();
  EXPECT_FALSE(a.IsActive());
  // Resuming through a dead handle must not bring the tween back.
  a.Resume();
  Frames(10);
  EXPECT_NEAR(box->transform.local_position.x, 20, 1e-3);

  tweens().Move(box, {0, 0, 0}, 1);
  tweens().Alpha(label, 0, 1);
  // Clears tweens on different targets at once; the count is checked without stepping a frame.
  tweens().KillAll();
  EXPECT_EQ(tweens().active_count(), 0);
}

TEST_F(TweenTest, DestroyedTargetsEndTheirTweensSilently) {
  bool completed = false;
  TweenHandle h = tweens().Scale(box, {2, 2, 2}, 0.5f).OnComplete([&] { completed = true; });
  Frames(5);
  engine.Destroy(box);
  // Outlasts the 0.5 s duration, so a tween that survived its target would have completed by now.
  Frames(60);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(h.IsActive());

  // A float tween ends with its owner.
  float value = 0;
  // The getter supplies the start value and the setter receives each new one. The last argument is
  // the owner, which ties the tween's life to the label even though the value is a plain local.
  TweenHandle f = tweens().Float([&] { return value; }, [&](float v) { value = v; }, 10, 1, label);
  Frames(30);
  EXPECT_GT(value, 0);
  engine.Destroy(label);
  Frames(1);  // destruction happens at the end of this frame
  // Read after the frame of the destruction, because the tween may still step during it; from here
  // on the value must hold.
  const float reached = value;
  Frames(60);
  EXPECT_EQ(value, reached);
  EXPECT_FALSE(f.IsActive());
  EXPECT_EQ(tweens().active_count(), 0);
}

TEST_F(TweenTest, EveryKindDrivesItsValue) {
  auto* rect = label_object->GetComponent<ui::UiRect>();
  auto* group = label_object->AddComponent<ui::CanvasGroup>();
  float value = 1;
  int updates = 0;
  // The tweens all run over the same second, several on one object, so the test also shows that
  // different properties of one target do not displace each other.
  tweens().Scale(box, {2, 3, 4}, 1);
  tweens().Move(label_object, {1, 2, 3}, 1);
  tweens().Rotate(box, {0, 0, 45}, 1);
  tweens().Colour(label, {0.2f, 0.4f, 0.6f, 0.8f}, 1);
  tweens().Alpha(group, 0.3f, 1);
  tweens().AnchorPosition(rect, {-5, 7}, 1);
  tweens().RectScale(rect, {0.5f, 0.5f, 1}, 1);
  tweens().RectRotate(rect, {0, 0, -30}, 1);
  tweens().Float([&] { return value; }, [&](float v) { value = v; }, -4, 1).OnUpdate([&] { ++updates; });
  Frames(60);
  EXPECT_EQ(box->transform.local_scale, (Vec3{2, 3, 4}));
  EXPECT_EQ(label_object->transform.local_position, (Vec3{1, 2, 3}));
  EXPECT_NEAR(box->transform.local_rotation.ToEuler().z, 45, 1e-3);
  EXPECT_EQ(label->color, (Color{0.2f, 0.4f, 0.6f, 0.8f}));
  EXPECT_FLOAT_EQ(group->alpha, 0.3f);
  EXPECT_EQ(rect->anchored_position, (Vec2{-5, 7}));
  EXPECT_EQ(rect->local_scale, (Vec3{0.5f, 0.5f, 1}));
  EXPECT_NEAR(rect->LocalRotationDegrees(), -30, 1e-3);
  EXPECT_EQ(value, -4);
  // One update for each of the 60 frames, the completing one included.
  EXPECT_EQ(updates, 60);
  EXPECT_EQ(tweens().active_count(), 0);
}

TEST_F(TweenTest, StartValuesAndBadArguments) {
  // From replaces the current alpha as the start, so halfway gives 0.5 + 0.5 * (1 - 0.5) = 0.75.
  tweens().Alpha(label, 1, 1).From(0.5f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(label->color.a, 0.75f, 1e-4);

  LogCapture log;
  // Alpha is a single number, so a start value of three numbers does not fit and is reported.
  tweens().Alpha(label, 1, 1).From(Vec3{1, 2, 3});
  EXPECT_TRUE(log.Contains("parts", LogLevel::Warning));
  // A null target still returns something that accepts the chained calls, so callers need no check
  // before SetDelay or OnComplete.
  TweenHandle none = tweens().Scale(nullptr, {1, 1, 1}, 1).SetDelay(1).OnComplete([] {});
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(log.Contains("missing", LogLevel::Warning));

  // A zero duration finishes on the first step.
  bool done = false;
  tweens().Scale(box, {5, 5, 5}, 0).OnComplete([&] { done = true; });
  Frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(box->transform.local_scale, (Vec3{5, 5, 5}));
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  // Lasts 10 s, so within this test's 12 frames it can end only by being killed.
  TweenHandle other = tweens().Move(box, {100, 0, 0}, 10);
  int chained = 0;
  tweens().Alpha(label, 0, 0.1f).OnComplete([&] {
    // Runs while the engine is stepping, so one tween is removed and another added in the middle
    // of that work.
    other.Kill();
    tweens().Scale(box, {2, 2, 2}, 0.1f).OnComplete([&] { ++chained; });
  });
  Frames(6);
  EXPECT_FALSE(other.IsActive());
  // 0.1 s is 6 frames again: the chained tween starts when the first completes and needs six more
  // to finish.
  Frames(6);
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(box->transform.local_scale, (Vec3{2, 2, 2}));
}

}  // namespace
}  // namespace engine::tween
