// Draw order, the top-most hit under the pointer, and what canvas groups do to both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

using testing::Place;
using testing::UiTest;

// Builds small trees of overlapping images and puts two questions to the UI system: which elements
// it draws and in what order, through ForEachVisible, and which one a point hits, through HitTest.
// The two share one order, parents before children and earlier siblings before later ones, with
// the last element at a point on top. They differ in what they leave out: a group that does not
// block is still drawn, and a fully transparent element still takes hits. Tests change fields
// between queries and expect the next query to follow.
class HitTest : public UiTest {
 protected:
  // An image at (x, y) with size (w, h), in canvas units from the top-left.
  Image* Box(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
    SceneObject* o = Element(name, {{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}}, parent);
    return o->AddComponent<Image>();
  }
  std::string HitName(Vec2 px) {
    // A point over nothing gives null, which becomes "none" so that a miss can be compared like a
    // name.
    Component* c = ui().HitTest(px);
    return c ? c->scene_object()->name : "none";
  }
  std::vector<std::string> DrawOrder() {
    std::vector<std::string> names;
    // Names come out back to front, and elements that are not drawn are missing from the list.
    ui().ForEachVisible([&](const VisibleElement& e) { names.push_back(e.graphic->scene_object()->name); });
    return names;
  }
};

TEST_F(HitTest, LaterSiblingsAndChildrenAreOnTop) {
  Image* back = Box("Back", 0, 0, 400, 400);
  Box("BackChild", 50, 50, 100, 100, back->scene_object());
  Box("Front", 100, 100, 200, 200);

  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"Back", "BackChild", "Front"}));
  EXPECT_EQ(HitName({10, 10}), "Back");
  EXPECT_EQ(HitName({60, 60}), "BackChild");
  // The point lies inside all three boxes. Front wins although BackChild is deeper in the tree,
  // because Back's whole subtree is drawn before Front.
  EXPECT_EQ(HitName({120, 120}), "Front") << "a later sibling covers the earlier one's child";
  EXPECT_EQ(HitName({500, 500}), "none");
}

TEST_F(HitTest, OnlyRaycastTargetsThatAreLiveCount) {
  Box("Back", 0, 0, 400, 400);
  Image* front = Box("Front", 0, 0, 200, 200);
  SceneObject* label_object = Element("Label", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}});
  label_object->AddComponent<TextLabel>()->text = "over everything";

  // The label is drawn last and covers this point, yet the hit goes to the image under it.
  EXPECT_EQ(HitName({50, 50}), "Front") << "labels let clicks through by default";
  front->raycast_target = false;
  EXPECT_EQ(HitName({50, 50}), "Back");
  // Put back before the next change, so that each way of taking Front out is tested alone.
  front->raycast_target = true;
  front->SetEnabled(false);
  EXPECT_EQ(HitName({50, 50}), "Back");
  front->SetEnabled(true);
  front->scene_object()->SetActive(false);
  EXPECT_EQ(HitName({50, 50}), "Back");
  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"Back", "Label"}));
}

TEST_F(HitTest, ButtonsWithoutGraphicsAreTargetsAndChildImagesReachTheirButton) {
  SceneObject* button_object = Element("Button", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 100}});
  Button* button = button_object->AddComponent<Button>();
  SceneObject* icon = Element("Icon", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20}}, button_object);
  icon->AddComponent<Image>();

  // The point is outside the icon, which spans 10 to 30, and with no graphic on the object the hit
  // is the Button component itself.
  EXPECT_EQ(ui().HitTest({150, 50}), button);
  EXPECT_EQ(HitName({15, 15}), "Icon");
  // HitTest stops at the icon's Image, while SelectableAt goes on up to the control that holds it.
  EXPECT_EQ(ui().SelectableAt({15, 15}), button);
}

TEST_F(HitTest, HigherSortOrderCanvasesAreDrawnAndHitLater) {
  SceneObject* top_canvas = engine.active_scene().CreateRoot("TopCanvas");
  top_canvas->AddComponent<Canvas>()->sort_order = 5;
  Box("OnTop", 0, 0, 100, 100, top_canvas);
  // Made after OnTop, so order of creation would put it in front; the canvas sort order has to
  // win.
  Box("Below", 0, 0, 100, 100);

  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"Below", "OnTop"}));
  EXPECT_EQ(HitName({50, 50}), "OnTop");
  // The next query must use the new value, so an order kept from the earlier ones would fail here.
  top_canvas->GetComponent<Canvas>()->sort_order = -1;
  EXPECT_EQ(HitName({50, 50}), "Below");
}

TEST_F(HitTest, NonBlockingGroupsHideTheirElementsFromHits) {
  Box("Back", 0, 0, 400, 400);
  Image* panel = Box("Panel", 0, 0, 200, 200);
  Box("PanelChild", 0, 0, 100, 100, panel->scene_object());
  CanvasGroup* group = panel->scene_object()->AddComponent<CanvasGroup>();

  EXPECT_EQ(HitName({50, 50}), "PanelChild");
  group->blocks_raycasts = false;
  EXPECT_EQ(HitName({50, 50}), "Back");
  // Inside Panel but outside PanelChild, so this shows that the panel's own image is passed over
  // too.
  EXPECT_EQ(HitName({150, 150}), "Back");
  EXPECT_EQ(DrawOrder().size(), 3u) << "still drawn";

  // A group below that ignores its parents blocks again.
  CanvasGroup* own = panel->scene_object()->children()[0]->AddComponent<CanvasGroup>();
  own->ignore_parent_groups = true;
  EXPECT_EQ(HitName({50, 50}), "PanelChild");
}

TEST_F(HitTest, GroupAlphaMultipliesDownTheTree) {
  Image* outer = Box("Outer", 0, 0, 400, 400);
  outer->color = {1, 0, 0, 0.8f};
  Image* inner = Box("Inner", 0, 0, 100, 100, outer->scene_object());
  outer->scene_object()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  CanvasGroup* inner_group = inner->scene_object()->AddComponent<CanvasGroup>();
  inner_group->alpha = 0.5f;

  auto alpha_of = [&](const std::string& name) {
    // Stays at -1 if the element is not visited, which tells "not drawn" apart from an alpha of 0.
    float a = -1;
    ui().ForEachVisible([&](const VisibleElement& e) {
      if (e.graphic->scene_object()->name == name) a = e.color.a;
    });
    return a;
  };
  // The image's own 0.8 times the group's 0.5.
  EXPECT_FLOAT_EQ(alpha_of("Outer"), 0.4f);
  // The two groups give 0.5 * 0.5. Outer's colour alpha of 0.8 is not passed down, or this would
  // be 0.2.
  EXPECT_FLOAT_EQ(alpha_of("Inner"), 0.25f);
  inner_group->ignore_parent_groups = true;
  EXPECT_FLOAT_EQ(alpha_of("Inner"), 0.5f);
  // Covers the groups only, without the colour of any graphic.
  EXPECT_FLOAT_EQ(EffectiveGroupState(*inner->scene_object()).alpha, 0.5f);

  inner_group->ignore_parent_groups = false;
  inner_group->alpha = 0;
  EXPECT_EQ(alpha_of("Inner"), -1) << "fully transparent elements are not handed to the painter";
  EXPECT_EQ(HitName({50, 50}), "Inner") << "but still block the pointer";
}

TEST_F(HitTest, VisibleElementsCarryTheirScreenBoxScaleAndTint) {
  ui().SetScreenSize({2560, 1440});
  SceneObject* o = Element("Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}});
  Image* image = o->AddComponent<Image>();
  // White, so the colour seen below is the button's tint alone.
  image->color = {1, 1, 1, 1};
  Button* button = o->AddComponent<Button>();
  button->disabled_color = {0.5f, 0.5f, 0.5f, 0.5f};

  std::vector<VisibleElement> seen;
  ui().ForEachVisible([&](const VisibleElement& e) { seen.push_back(e); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].image, image);
  EXPECT_EQ(seen[0].text, nullptr);
  // The screen is twice the reference size, so 100 by 40 units become 200 by 80 pixels around the
  // centre at (1280, 720).
  testing::ExpectRect(seen[0].box, {{1180, 680}, {1380, 760}});
  EXPECT_FLOAT_EQ(seen[0].scale, 2);
  EXPECT_EQ(seen[0].color, (Color{1, 1, 1, 1}));

  button->interactable = false;
  // The visitor appends, so without this seen[0] would still be the element from the earlier pass.
  seen.clear();
  ui().ForEachVisible([&](const VisibleElement& e) { seen.push_back(e); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].color, (Color{0.5f, 0.5f, 0.5f, 0.5f})) << "disabled tint";

  button->interactable = true;
  EXPECT_TRUE(ui().PointerDown({1280, 720}));
  seen.clear();
  ui().ForEachVisible([&](const VisibleElement& e) { seen.push_back(e); });
  // The tint depends on the press, so it has to be read before PointerUp ends it.
  EXPECT_EQ(seen[0].color, button->pressed_color);
  ui().PointerUp({1280, 720});
  EXPECT_FALSE(button->pressed());
}

}  // namespace
}  // namespace engine::ui
