// Anchored layout: rectangles from anchors, pivots, offsets and sizes, nesting, scale,
// rotation, and the canvas scaling to the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

using testing::ExpectRect;
using testing::Place;
using testing::UiTest;

// Checks how anchors, pivot, position and size turn into a box in screen pixels, with y growing
// downwards from the top-left corner. Tests place elements under the canvas, or under one another,
// and ask for ScreenBox or ComputeLayout after setting the screen size, scale or rotation. Results
// depend on the whole chain of parents, so the expected numbers come from working down from the
// canvas. Places are given in canvas units, which equal pixels only while the canvas scale is 1.
struct LayoutCase {
  const char* name;
  Place place;
  Vec2 screen;
  Rect want;
};

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, RectanglesFromAnchorsPivotAndOffsets) {
  // The size delta is added to the span between the anchors, and the pivot says which point of the
  // box sits at the anchored position. With margins, 1280 - 20 gives a width of 1260 centred on
  // 640, so x runs from 10 to 1270. For the top-right row the pivot lies at 1280 - 10 = 1270 and
  // the box extends 100 to its left.
  const LayoutCase cases[] = {
      {"centred",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}},
       {1280, 720},
       {{590, 310}, {690, 410}}},
      {"top-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}}, {1280, 720}, {{10, 20}, {210, 70}}},
      {"stretched with margins",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}},
       {1280, 720},
       {{10, 20}, {1270, 700}}},
      {"top-right, pivot at its corner",
       {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 30}},
       {1280, 720},
       {{1170, 10}, {1270, 40}}},
      {"bottom bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}}, {1280, 720}, {{0, 640}, {1280, 720}}},
      {"positive y moves down",
       {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {40, 40}},
       {1280, 720},
       {{620, 100}, {660, 140}}},
      {"twice the reference size",
       {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}},
       {2560, 1440},
       {{20, 40}, {420, 140}}},
      {"stretched on a wider screen",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
       {1920, 720},
       {{0, 0}, {1920, 720}}},
  };
  for (const LayoutCase& c : cases) {
    ui().SetScreenSize(c.screen);
    // Elements from earlier rows stay on the canvas; siblings do not affect each other's boxes.
    SceneObject* e = Element(c.name, c.place);
    ExpectRect(e->GetComponent<UiRect>()->ScreenBox(), c.want, c.name);
  }
}

TEST_F(LayoutTest, ChildrenLayOutInsideTheirParent) {
  SceneObject* panel = Element("Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}});
  SceneObject* right_half = Element("Right", {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, panel);
  // The right half is 200 by 200, so a delta of -20 leaves 180, moved 10 in from its top-left
  // corner at (300, 100).
  SceneObject* inset = Element("Inset", {{0, 0}, {1, 1}, {0, 0}, {10, 10}, {-20, -20}}, right_half);
  ExpectRect(right_half->GetComponent<UiRect>()->ScreenBox(), {{300, 100}, {500, 300}});
  ExpectRect(inset->GetComponent<UiRect>()->ScreenBox(), {{310, 110}, {490, 290}});
  EXPECT_EQ(inset->GetComponent<UiRect>()->RectSize(), (Vec2{180, 180}));

  // An object without a UiRect fills its parent, so its children lay out as if it were not there.
  SceneObject* plain = panel->CreateChild("Plain");
  SceneObject* under_plain = Element("UnderPlain", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, plain);
  ExpectRect(under_plain->GetComponent<UiRect>()->ScreenBox(), {{100, 100}, {500, 300}});
}

TEST_F(LayoutTest, ScaleGrowsAboutThePivotAndCarriesToChildren) {
  SceneObject* box = Element("Box", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
  box->GetComponent<UiRect>()->local_scale = {2, 2, 1};
  // Unscaled the box is 590 to 690 by 310 to 410; doubling it about the centre (640, 360) moves
  // each edge out by 50.
  ExpectRect(box->GetComponent<UiRect>()->ScreenBox(), {{540, 260}, {740, 460}});
  SceneObject* corner = Element("Corner", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}}, box);
  // Starts at the parent's scaled corner, and its 10 units become 20 pixels.
  ExpectRect(corner->GetComponent<UiRect>()->ScreenBox(), {{540, 260}, {560, 280}});

  // Pivot at the top-left: the box grows to the right and down only.
  SceneObject* tl = Element("TopLeft", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 20}});
  tl->GetComponent<UiRect>()->local_scale = {3, 0.5f, 1};
  ExpectRect(tl->GetComponent<UiRect>()->ScreenBox(), {{100, 100}, {250, 110}});
}

TEST_F(LayoutTest, RotationTurnsChildrenAboutTheParentPivot) {
  SceneObject* dial = Element("Dial", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
  dial->GetComponent<UiRect>()->SetLocalRotationDegrees(90);
  // Hangs on the middle of the dial's right edge and points right, so without the rotation it
  // would span x 690 to 740 and y 355 to 365.
  SceneObject* needle = Element("Needle", {{1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 0}, {50, 10}}, dial);

  const Layout layout = ComputeLayout(*needle);
  // Counter-clockwise by 90 degrees: what pointed right now points up.
  ExpectRect(layout.ScreenBox(), {{615, 280}, {665, 290}});
  EXPECT_NEAR(layout.RotationDegrees(), 90, 1e-3);
  // The turned needle really covers x 635 to 645 and y 260 to 310. ScreenBox keeps the unturned 50
  // by 10 size around the moved centre (640, 285), so a hit check on a rotated element needs
  // ContainsScreenPoint instead.
  EXPECT_TRUE(layout.ContainsScreenPoint({640, 265}));
  EXPECT_FALSE(layout.ContainsScreenPoint({660, 285})) << "inside the unrotated box only";
  EXPECT_NEAR(needle->GetComponent<UiRect>()->rotation().ToEuler().z, 90, 1e-3);

  needle->GetComponent<UiRect>()->SetRotation(Quat::Euler({0, 0, 30}));
  // SetRotation takes the rotation after the parents are applied, so the local part is 30 - 90 =
  // -60.
  EXPECT_NEAR(needle->GetComponent<UiRect>()->LocalRotationDegrees(), -60, 1e-3);
  EXPECT_NEAR(ComputeLayout(*needle).RotationDegrees(), 30, 1e-3);
}

TEST_F(LayoutTest, CanvasScaleFollowsTheMatchBetweenWidthAndHeight) {
  struct Case {
    Vec2 screen;
    float match;
    float want;
  };
  // A match of 0 follows the width and 1 the height. At 1280 by 1440 the two ratios are 1 and 2,
  // and halfway gives their geometric mean, the square root of 2, not 1.5.
  const Case cases[] = {
      {{1280, 720}, 0.5f, 1},  {{2560, 1440}, 0.5f, 2}, {{640, 360}, 0.0f, 0.5f},
      {{1280, 1440}, 0.0f, 1}, {{1280, 1440}, 1.0f, 2}, {{1280, 1440}, 0.5f, std::sqrt(2.0f)},
      {{2560, 720}, 2.0f, 1},  // the match is clamped to 0..1
  };
  for (const Case& c : cases) {
    ui().SetScreenSize(c.screen);
    canvas->match_width_or_height = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(), c.want, 1e-4)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
    // The canvas size is in its own units, so multiplying by the scale must give back the screen
    // width.
    EXPECT_NEAR(canvas->Size().x * canvas->ScaleFactor(), c.screen.x, 1e-2);
  }
  canvas->scale_with_screen_size = false;
  canvas->constant_scale = 1.5f;
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.5f);
}

TEST_F(LayoutTest, ObjectsOutsideACanvasUseTheScreenAtScaleOne) {
  ui().SetScreenSize({2560, 1440});
  SceneObject* loose = engine.active_scene().CreateRoot("Loose");
  UiRect* r = loose->AddComponent<UiRect>();
  r->Stretch();
  // With no Canvas above it, the screen itself is the area the rectangle stretches over.
  ExpectRect(r->ScreenBox(), {{0, 0}, {2560, 1440}});
}

}  // namespace
}  // namespace engine::ui
