// An engine stepped in 1/60 s frames with a label on a canvas and a plain scene object,
// for tween tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

namespace engine::tween::testing {

constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 public:
  TweenTest() {
    SetLogEcho(false);
    SceneObject* canvas = engine.active_scene().CreateRoot("Canvas");
    canvas->AddComponent<ui::Canvas>();
    label_object = canvas->CreateChild("Message");
    label_object->AddComponent<ui::UiRect>();
    label = label_object->AddComponent<ui::TextLabel>();
    box = engine.active_scene().CreateRoot("Box");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  TweenEngine& tweens() { return engine.Module<TweenEngine>(); }

  Engine engine;
  SceneObject* label_object;
  ui::TextLabel* label;
  SceneObject* box;
};

}  // namespace engine::tween::testing
