// A steady frame allocates nothing: the engine step with UI on screen, the painter's
// walk over it, and running tweens. Counts every operator new in this test program.
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/tween/tween_test_support.h"
#include "tests/support/allocation_counter.h"

namespace engine::tween {
namespace {

class FrameAllocationTest : public testing::TweenTest {
 public:
  FrameAllocationTest() {
    SceneObject* canvas = label_object->parent();
    canvas->AddComponent<ui::CanvasGroup>()->alpha = 0.9f;
    label->text = "Coins: 250$";
    for (int i = 0; i < 12; ++i) {
      SceneObject* row = canvas->CreateChild("Row");
      row->AddComponent<ui::UiRect>()->anchored_position = {0, 40.0f * i};
      row->AddComponent<ui::Image>();
      row->AddComponent<ui::Button>();
      SceneObject* text = row->CreateChild("Text");
      text->AddComponent<ui::UiRect>()->Stretch();
      text->AddComponent<ui::TextLabel>()->text = "Entry";
    }
    canvas->CreateChild("Field")->AddComponent<ui::InputField>();
  }
  // Allocations over `frames` steady frames, each painted once.
  int updates = 0;

  long AllocationsOver(int frames) {
    ui::UiSystem& ui = engine.Module<ui::UiSystem>();
    int drawn = 0;
    auto frame = [&] {
      engine.Step(testing::kFrame);
      ui.ForEachVisible([&](const ui::VisibleElement& e) { drawn += e.color.a > 0; });
    };
    for (int i = 0; i < 5; ++i) frame();  // warm up: first-frame starts, buffers reach their size
    const long before = AllocationCount();
    for (int i = 0; i < frames; ++i) frame();
    EXPECT_GT(drawn, 0);
    return AllocationCount() - before;
  }
};

TEST_F(FrameAllocationTest, AFrameWithoutTweensAllocatesNothing) {
  tweens();  // the module exists, with nothing to run
  EXPECT_EQ(AllocationsOver(120), 0);
}

TEST_F(FrameAllocationTest, RunningTweensAllocateNothingPerFrame) {
  tweens().Alpha(label, 0, 0.5f).SetLoops(-1, LoopType::Yoyo);
  tweens().Scale(box, {2, 2, 2}, 0.25f).SetLoops(-1, LoopType::Restart).OnUpdate([this] { ++updates; });
  tweens().AnchorPosition(label_object->GetComponent<ui::UiRect>(), {10, 10}, 1).SetLoops(-1, LoopType::Yoyo);
  EXPECT_EQ(AllocationsOver(120), 0);
  EXPECT_GT(updates, 100);
}

}  // namespace
}  // namespace engine::tween
