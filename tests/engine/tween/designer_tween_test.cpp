// Designer tweens: played, paused, restarted and rewound from code, autoplay on enable,
// UI targets, other targets, and loading from scene data.
#include "engine/tween/designer_tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/scene_file/loader.h"
#include "engine/tween/register_tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/register_ui.h"
#include "tests/engine/tween/tween_test_support.h"

namespace engine::tween {
namespace {

using testing::TweenTest;

// Runs DesignerTween components through whole engine frames and checks the values they write,
// their playing or paused state, and their completion events. Add configures a component while it
// is still detached, because attaching may start it at once; Grow builds on Add for the plain
// scale tween that several tests share, and its listener feeds the completions counter. A frame is
// 1/60 s, so a frame count divided by 60 gives the seconds stepped. Calls such as Play and Rewind
// act on the component directly, while progress needs Frames.
class DesignerTweenTest : public TweenTest {
 public:
  // Adds a designer tween set up by `setup` before it comes live on `object`.
  template <class F>
  DesignerTween* Add(SceneObject* object, F setup) {
    // Owned here until AddComponent takes it over, so the returned pointer is borrowed from the
    // object. The cast is sound because the component was built as a DesignerTween.
    auto d = std::make_unique<DesignerTween>();
    setup(*d);
    return static_cast<DesignerTween*>(object->AddComponent(std::move(d)));
  }
  // A 1 s linear scale to 2 on `box`, not autoplaying.
  DesignerTween* Grow() {
    return Add(box, [this](DesignerTween& d) {
      d.autoplay = false;
      d.to = {2, 2, 2};
      d.duration = 1;
      d.ease = Ease::Linear;
      // The listener belongs to the component rather than to one run, so replays that finish are
      // counted too.
      d.on_complete.AddListener([this] { ++completions; });
    });
  }
  float ScaleX() const { return box->transform.local_scale.x; }
  int completions = 0;
};

TEST_F(DesignerTweenTest, PlayAndPauseFromCode) {
  DesignerTween* d = Grow();
  Frames(10);
  EXPECT_EQ(ScaleX(), 1) << "no autoplay";
  d->Play();
  // Half of the 1 s duration: 1 + 0.5 * (2 - 1) = 1.5.
  Frames(30);
  EXPECT_NEAR(ScaleX(), 1.5f, 1e-3);
  d->Pause();
  EXPECT_TRUE(d->IsPaused());
  Frames(30);
  EXPECT_NEAR(ScaleX(), 1.5f, 1e-3);
  d->Play();
  EXPECT_TRUE(d->IsPlaying());
  // 30 frames ran before the pause and the 30 paused ones do not count, so this makes 59 and the
  // next frame completes the run.
  Frames(29);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(ScaleX(), 2);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(d->IsPlaying());
}

TEST_F(DesignerTweenTest, AutoKillDecidesWhereTheNextPlayStarts) {
  DesignerTween* d = Grow();
  d->Play();
  Frames(60);
  d->Play();  // auto-kill: from where the target is now, so it stays at 2
  Frames(30);
  EXPECT_EQ(ScaleX(), 2);
  // Going from 2 to 2 shows no movement, so the second completion is the proof that the replay ran
  // its full second.
  Frames(30);
  EXPECT_EQ(completions, 2);

  d->auto_kill = false;
  // Must happen before Play, which reads a new start once Kill has dropped the old one; otherwise
  // the remembered start would be 2.
  box->transform.SetLocalScale({1, 1, 1});
  d->Kill();  // forgets the start values
  d->Play();
  Frames(60);
  d->Play();  // without auto-kill: back to the first start, played again
  // No frame has run since Play, so Play itself has to write the start value back.
  EXPECT_EQ(ScaleX(), 1);
  Frames(30);
  EXPECT_NEAR(ScaleX(), 1.5f, 1e-3);
  d->Rewind();
  EXPECT_EQ(ScaleX(), 1);
  Frames(30);
  EXPECT_EQ(ScaleX(), 1) << "rewound, not playing";
}

TEST_F(DesignerTweenTest, RestartGoesBackAndPlaysWithItsDelay) {
  DesignerTween* d = Grow();
  d->delay = 0.5f;
  d->Play();
  // The delay takes 30 frames and the other 30 cover half of the tween, hence 1.5.
  Frames(60);
  EXPECT_NEAR(ScaleX(), 1.5f, 1e-3);
  d->Restart();
  EXPECT_EQ(ScaleX(), 1);
  Frames(30);
  EXPECT_NEAR(ScaleX(), 1, 1e-4) << "waiting out the delay again";
  Frames(60);
  EXPECT_EQ(ScaleX(), 2);
  // Restart cut the first run off halfway, so just the second run counts.
  EXPECT_EQ(completions, 1);

  d->Restart();
  d->Kill();
  // Outlasts the 30 frames of delay and 60 of tween that a surviving run would need.
  Frames(120);
  EXPECT_EQ(completions, 1) << "killed tweens do not complete";
}

TEST_F(DesignerTweenTest, AutoplayOnEnableAndKillByTarget) {
  SceneObject* hand = engine.active_scene().CreateRoot("Hand");
  // Inactive before the component is added, so autoplay cannot begin with half-filled settings.
  hand->SetActive(false);
  auto* d = hand->AddComponent<DesignerTween>();
  d->kind = DesignerTweenKind::Move;
  d->to = {0, 0.5f, 0};
  // Turns the end value into an offset: y goes from 1 to 1 + 0.5 = 1.5.
  d->relative = true;
  d->loops = 2;
  d->loop_type = LoopType::Yoyo;
  // 15 frames a pass, so two yoyo passes reach the top at frame 15 and are home at frame 30.
  d->duration = 0.25f;
  hand->transform.SetLocalPosition({1, 1, 1});
  Frames(5);
  EXPECT_FALSE(d->IsPlaying());

  hand->SetActive(true);
  EXPECT_TRUE(d->IsPlaying());
  d->Play();  // already playing: nothing new
  Frames(15);
  EXPECT_NEAR(hand->transform.local_position.y, 1.5f, 1e-3);
  Frames(15);
  EXPECT_EQ(hand->transform.local_position, (Vec3{1, 1, 1})) << "there and back";

  hand->SetActive(false);
  hand->SetActive(true);
  Frames(5);
  // Enabling again started a new run, and the count of 1 shows that it is a single tween filed
  // under the moved object. Killing it through the engine must also show in the component's state.
  EXPECT_EQ(tweens().KillTweensOf(hand), 1);
  EXPECT_FALSE(d->IsPlaying());
}

TEST_F(DesignerTweenTest, UiTargetsAndOtherObjects) {
  auto* rect = label_object->GetComponent<ui::UiRect>();
  // Sits beside the label, so the Alpha and FadeCanvasGroup cases each have to pick the right one
  // of two alphas.
  auto* group = label_object->AddComponent<ui::CanvasGroup>();
  label->color = {1, 1, 1, 0};
  struct Case {
    DesignerTweenKind kind;
    // A plain function pointer, so the checks cannot capture and get the fixture and components as
    // arguments.
    void (*check)(DesignerTweenTest&, ui::UiRect*, ui::CanvasGroup*);
  };
  const Case cases[] = {
      {DesignerTweenKind::Move,
       [](DesignerTweenTest&, ui::UiRect* r, ui::CanvasGroup*) {
         EXPECT_EQ(r->anchored_position, (Vec2{30, 40})) << "a UI object moves its rectangle";
       }},
      {DesignerTweenKind::Scale,
       [](DesignerTweenTest& t, ui::UiRect* r, ui::CanvasGroup*) {
         EXPECT_EQ(r->local_scale, (Vec3{30, 40, 50}));
         EXPECT_EQ(t.label_object->transform.local_scale, (Vec3{1, 1, 1}));
       }},
      {DesignerTweenKind::Rotate, [](DesignerTweenTest&, ui::UiRect* r,
                                     ui::CanvasGroup*) { EXPECT_NEAR(r->LocalRotationDegrees(), 50, 1e-3); }},
      {DesignerTweenKind::Colour, [](DesignerTweenTest& t, ui::UiRect*,
                                     ui::CanvasGroup*) { EXPECT_EQ(t.label->color, Color::Green()); }},
      {DesignerTweenKind::Alpha,
       [](DesignerTweenTest& t, ui::UiRect*, ui::CanvasGroup*) {
         EXPECT_FLOAT_EQ(t.label->color.a, 0.25f) << "the label's alpha, not the group's";
       }},
      {DesignerTweenKind::FadeCanvasGroup,
       [](DesignerTweenTest&, ui::UiRect*, ui::CanvasGroup* g) { EXPECT_FLOAT_EQ(g->alpha, 0.25f); }},
  };
  // The tween sits on another object and names the label as its target.
  SceneObject* driver = engine.active_scene().CreateRoot("Driver");
  for (const Case& c : cases) {
    DesignerTween* d = Add(driver, [&](DesignerTween& t) {
      t.autoplay = false;
      t.kind = c.kind;
      t.target = label_object;
      t.to = {30, 40, 50};
      t.to_color = Color::Green();
      t.to_alpha = 0.25f;
      t.duration = 0.1f;
    });
    d->Play();
    // 0.1 s is 6 frames, so each case finishes before the next one drives the same label.
    Frames(6);
    c.check(*this, rect, group);
  }
}

TEST_F(DesignerTweenTest, MissingPartsOfTheTargetAreReported) {
  LogCapture log;
  // Autoplay is left on, so the warning comes from Add itself, before any frame; the log capture
  // has to exist by then.
  DesignerTween* d = Add(box, [](DesignerTween& t) { t.kind = DesignerTweenKind::FadeCanvasGroup; });
  EXPECT_TRUE(log.Contains("DesignerTween on /Box: /Box has no canvas group", LogLevel::Warning));
  EXPECT_FALSE(d->IsPlaying());

  SceneObject* gone = engine.active_scene().CreateRoot("Gone");
  d->kind = DesignerTweenKind::Scale;
  d->target = gone;
  engine.Destroy(gone);
  // Lets the destruction take effect, which happens at the end of a frame.
  Frames(1);
  // An unset target means the component's own object, as in the first half; a target that was set
  // and then destroyed must not fall back to it.
  d->Play();
  EXPECT_TRUE(log.Contains("target is gone"));
  EXPECT_EQ(box->transform.local_scale, (Vec3{1, 1, 1})) << "not its own object instead";
}

TEST_F(DesignerTweenTest, LoadedFromSceneData) {
  ui::RegisterUiTypes();
  RegisterTweenTypes();
  // Repeated on purpose: registering twice must leave the types usable for the load below.
  RegisterTweenTypes();
  const std::string text = R"({"objects": [
    {"name": "Door", "components": [
      {"type": "DesignerTween", "kind": "Rotate", "to": [0, 90, 0], "duration": 0.5, "ease": "InOutSine",
       "loops": 1, "loopType": "Yoyo", "autoplay": false, "autoKill": true, "unscaledTime": true,
       "onComplete": [{"target": "/Door/Label", "call": "TextLabel.SetText", "arg": "open"}]}],
     "children": [{"name": "Label", "components": [{"type": "TextLabel"}]}]}
  ]})";
  engine.SetSceneLoader([text](const std::string& name, Scene& scene, std::string* err) {
    return scene_file::BuildScene(text, name + ".json", scene, err);
  });
  std::string error;
  ASSERT_TRUE(engine.LoadSceneNow("Doors", &error)) << error;
  SceneObject* door = engine.Find("/Door");
  auto* d = door->GetComponent<DesignerTween>();
  EXPECT_EQ(d->ease, Ease::InOutSine);
  EXPECT_TRUE(d->unscaled_time);

  ASSERT_TRUE(CallOperation(*door, "DesignerTween.Play"));
  engine.SetTimeScale(0);  // unscaled: runs in a paused game
  // 0.5 s at 60 frames a second, counted in real time because the scaled clock stands still.
  Frames(30);
  EXPECT_NEAR(door->transform.local_rotation.ToEuler().y, 90, 1e-3);
  EXPECT_EQ(engine.Find("/Door/Label")->GetComponent<ui::TextLabel>()->text, "open");

  // Pause needs a running tween, which Restart provides even though the first run has already
  // completed.
  EXPECT_TRUE(CallOperation(*door, "DesignerTween.Rewind"));
  EXPECT_TRUE(CallOperation(*door, "DesignerTween.Restart"));
  EXPECT_TRUE(CallOperation(*door, "DesignerTween.Pause"));
  EXPECT_TRUE(d->IsPaused());
  EXPECT_TRUE(CallOperation(*door, "DesignerTween.Kill"));
  EXPECT_FALSE(d->IsPlaying());
}

}  // namespace
}  // namespace engine::tween
