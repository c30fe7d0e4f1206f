// PanelAnimation: steps in order, steps that run alongside, and steps with nothing to animate.
#include "ui_toolkit/panel_animation.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::ui::TextLabel;
using engine::ui::UiRect;

// Checks how a panel plays its list of steps when it is shown. The fixture builds a hidden panel
// with one child box that carries a rectangle and a text; each test fills in the step list first
// and then activates the panel, because activation starts the play. Time moves only through frames
// of 0.25 s, so a one-second step reaches its end value after four frames, and the expected values
// follow from the number of frames stepped.
class PanelAnimationTest : public ::testing::Test {
 protected:
  PanelAnimationTest() {
    engine::SetLogEcho(false);
    panel = engine.active_scene().CreateRoot("Panel");
    panel->SetActive(false);
    box = panel->CreateChild("Box");
    rect = box->AddComponent<UiRect>();
    text = box->AddComponent<TextLabel>();
    anim = panel->AddComponent<PanelAnimation>();
    // One frame passes while the panel is still hidden, so the engine already has its 0.25 s frame
    // time when the first animation starts.
    engine.Step(0.25f);
  }
  PanelAnimationStep Move(bool wait) {
    PanelAnimationStep s;
    s.routine = UIRoutine::MoveTransformOverTime;
    s.target = box;
    s.fromPosition = Vec2{0, 100};
    s.position = {0, 0};
    s.time = 1;
    s.wait = wait;
    return s;
  }
  PanelAnimationStep Fade() {
    PanelAnimationStep s;
    s.routine = UIRoutine::FadeOverTime;
    s.target = box;
    s.fromAlpha = 0;
    s.alpha = 1;
    s.time = 1;
    return s;
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.25f);
  }

  engine::Engine engine;
  engine::LogCapture log;
  SceneObject *panel, *box;
  UiRect* rect;
  TextLabel* text;
  PanelAnimation* anim;
};

TEST_F(PanelAnimationTest, StepsRunInOrderUnlessAStepDoesNotWait) {
  anim->steps = {Move(true), Fade()};
  panel->SetActive(true);
  EXPECT_EQ(rect->anchored_position, (Vec2{0, 100}));
  EXPECT_FLOAT_EQ(text->color.a, 0);  // every start value is set at once
  Step(2);
  EXPECT_FLOAT_EQ(rect->anchored_position.y, 50);
  EXPECT_FLOAT_EQ(text->color.a, 0);  // the fade waits for the move
  Step(5);                            // the move ended in frame 5, where the fade began
  EXPECT_FLOAT_EQ(text->color.a, 0.5f);
  // This makes ten frames in all: the fade began in frame 5, writes its end value in frame 9 and
  // ends in frame 10.
  Step(3);
  EXPECT_FALSE(anim->playing());

  panel->SetActive(false);
  anim->steps = {Move(false), Fade()};
  panel->SetActive(true);
  Step(2);
  EXPECT_FLOAT_EQ(rect->anchored_position.y, 50);
  EXPECT_FLOAT_EQ(text->color.a, 0.5f);  // alongside
}

TEST_F(PanelAnimationTest, AListStepWaitsForEveryElementOfIt) {
  SceneObject* second = panel->CreateChild("Second");
  auto* second_text = second->AddComponent<TextLabel>();
  PanelAnimationStep texts;
  texts.routine = UIRoutine::FadeListOverTime;  // texts only: the images' list is empty
  texts.targets = {box, second};
  texts.fromAlpha = 0;
  texts.alpha = 1;
  texts.time = 1;
  texts.simultaneous = false;
  PanelAnimationStep grow;
  grow.routine = UIRoutine::ScaleOverTime;
  grow.target = box;
  grow.fromScale = 0.5f;
  grow.scale = 1;
  grow.time = 1;
  anim->steps = {texts, grow};
  panel->SetActive(true);
  // The texts fade one after the other: the first ends in frame 5, where the second starts, so two
  // more frames bring the second to 0.5.
  Step(7);  // the second text is halfway
  EXPECT_FLOAT_EQ(second_text->color.a, 0.5f);
  EXPECT_FLOAT_EQ(rect->local_scale.x, 0.5f);
  Step(6);
  EXPECT_GT(rect->local_scale.x, 0.5f);
}

TEST_F(PanelAnimationTest, HidingMidWaySetsTheEndValues) {
  anim->steps = {Move(true), Fade()};
  panel->SetActive(true);
  // One frame leaves the move a quarter done and the fade not yet begun; hiding must still write
  // the end values of both, the unstarted step included.
  Step(1);
  panel->SetActive(false);
  EXPECT_EQ(rect->anchored_position, (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(text->color.a, 1);
}

TEST_F(PanelAnimationTest, AStepWithNothingToAnimateIsSkippedWithAWarning) {
  PanelAnimationStep turn;
  turn.routine = UIRoutine::RotateTransformOverTime;  // no target
  PanelAnimationStep fade = Fade();
  anim->steps = {turn, fade};
  panel->SetActive(true);
  EXPECT_TRUE(log.Contains("step 0 has no UI rectangle", engine::LogLevel::Warning));
  Step(2);
  EXPECT_FLOAT_EQ(text->color.a, 0.5f);  // the next step went on

  panel->SetActive(false);
  // Clearing the log means the next check can match only a message logged by the direct Play()
  // call.
  log.Clear();
  anim->Play();
  EXPECT_TRUE(log.Contains("cannot play on an inactive object", engine::LogLevel::Warning));
  EXPECT_FALSE(anim->playing());
}

}  // namespace
