// Highlight outlines: drawn for the shapes of enabled outlines' objects and their descendants only.
#include "engine/fx/highlight_outline.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/render/null_renderer.h"
#include "tests/engine/render/component_test_support.h"

namespace engine::fx {
namespace {

using render::MeshKind;
using render::testing::SceneFixture;

// Builds small scenes, renders a frame and compares the number of outline draws with what the
// scene calls for. The fixture adds a camera before each test, and a table case then changes the
// scene under or beside one item that already has a shape and returns the count it expects. Counts
// come from the statistics of the last rendered frame, so Frame() has to run before they are read.
// Two further tests check what an outline draw carries and what is left once an outlined object is
// destroyed.
class OutlineTest : public SceneFixture {
 public:
  void SetUp() override { AddCamera("Camera"); }
  // The component is handed back so that a caller can switch it again or set its colour and width
  // before the frame is drawn.
  HighlightOutline* Outline(SceneObject* o, bool enabled = true) {
    auto* h = o->AddComponent<HighlightOutline>();
    h->SetEnabled(enabled);
    return h;
  }
  // Reads the scene renderer's own statistics, not the recorder's calls, so it also works while a
  // NullRenderer is attached.
  int Outlines() const { return scene_renderer_.last_stats().renderer.outlines; }
};

// The fixture is a parameter of the builder because the table is initialised before any test
// object exists. The lambdas are not members of the fixture, so the helpers they call have to be
// public.
struct OutlineCase {
  const char* name;
  // Builds the scene under `item` (which has one shape); returns the outlines expected.
  std::function<int(OutlineTest&, SceneObject* item)> build;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutlineCaseTest : public OutlineTest, public ::testing::WithParamInterface<OutlineCase> {};

const OutlineCase kOutlineCases[] = {
    {"NoOutline", [](OutlineTest&, SceneObject*) { return 0; }},
    {"Enabled",
     [](OutlineTest& t, SceneObject* item) {
       t.Outline(item);
       return 1;
     }},
    {"Disabled",
     [](OutlineTest& t, SceneObject* item) {
       t.Outline(item, false);
       return 0;
     }},
    {"EnabledThenDisabled",
     [](OutlineTest& t, SceneObject* item) {
       // Both switches happen before any frame is drawn, so the last state alone decides.
       t.Outline(item)->SetEnabled(false);
       return 0;
     }},
    {"DisabledThenEnabled",
     [](OutlineTest& t, SceneObject* item) {
       t.Outline(item, false)->SetEnabled(true);
       return 1;
     }},
    {"CoversDescendants",
     [](OutlineTest& t, SceneObject* item) {
       // The item's own shape, the child's and the grandchild's make 3; the grandchild shows that
       // the search goes deeper than direct children.
       SceneObject* child = t.Object("Child", {}, item);
       t.AddShape(child);
       t.AddShape(t.Object("Grandchild", {}, child), MeshKind::Sphere);
       t.Outline(item);
       return 3;
     }},
    {"SkipsInactiveChildrenAndHiddenShapes",
     [](OutlineTest& t, SceneObject* item) {
       // Two separate reasons to be skipped: an inactive object and a shape that is itself
       // invisible. Of the three shapes only the item's own is left.
       SceneObject* off = t.Object("Off", {}, item);
       t.AddShape(off);
       off->SetActive(false);
       t.AddShape(t.Object("Hidden", {}, item))->SetVisible(false);
       t.Outline(item);
       return 1;
     }},
    {"ObjectInactive",
     [](OutlineTest& t, SceneObject* item) {
       t.Outline(item);
       item->SetActive(false);
       return 0;
     }},
    {"NotTheSiblings",
     [](OutlineTest& t, SceneObject* item) {
       t.AddShape(t.Object("Sibling"));
       t.Outline(item);
       return 1;
     }},
    {"NestedOutlinesDrawEachShapeOnce",
     [](OutlineTest& t, SceneObject* item) {
       // The child is covered by its own outline and by the item's. Counting per component would
       // give 2 + 1 = 3; counting per shape gives 2.
       SceneObject* child = t.Object("Child", {}, item);
       t.AddShape(child);
       t.Outline(item);
       t.Outline(child);
       return 2;
     }},
    {"DisabledChildOutlineLeavesItToTheParent",
     [](OutlineTest& t, SceneObject* item) {
       // A disabled outline on a child does not shield it: both shapes are still covered from the
       // item.
       SceneObject* child = t.Object("Child", {}, item);
       t.AddShape(child);
       t.Outline(item);
       t.Outline(child, false);
       return 2;
     }},
    {"OnlyTheChildsOwn",
     [](OutlineTest& t, SceneObject* item) {
       SceneObject* child = t.Object("Child", {}, item);
       t.AddShape(child);
       t.Outline(item, false);
       t.Outline(child);
       return 1;
     }},
};

TEST_P(OutlineCaseTest, OutlinesTheRightShapes) {
  SceneObject* item = Object("Item");
  AddShape(item);
  // The item gets its shape first, so the counts returned by the builders include it, and the
  // scene has to be complete before Frame().
  const int expected = GetParam().build(*this, item);
  Frame();
  EXPECT_EQ(Outlines(), expected);
  // Outlines belong to the main pass and come on top of the shapes, never instead of them.
  for (const auto& call : recorder_.calls) {
    if (call.outline) {
      EXPECT_EQ(call.pass, 0);
    }
  }
  EXPECT_GE(recorder_.DrawsIn(0), expected);
}

// The case name becomes part of the test name, so it must be unique in the table and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Cases, OutlineCaseTest, ::testing::ValuesIn(kOutlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutlineTest, UsesItsColourAndWidthAndTheShapesPlacement) {
  SceneObject* item = Object("Item", {1, 2, 3});
  render::Shape* shape = AddShape(item, MeshKind::Cylinder);
  HighlightOutline* h = Outline(item);
  h->color = {0, 1, 0, 1};
  h->width = 6;
  Frame();
  const render::testing::RecordingRenderer::Call* drawn = nullptr;
  const render::testing::RecordingRenderer::Call* rim = nullptr;
  // Each call is stored in one of the two pointers, the last one of its kind winning. With a
  // single shape in the scene there is no ambiguity, and a pointer stays null if its draw is
  // missing.
  for (const auto& call : recorder_.calls) (call.outline ? rim : drawn) = &call;
  ASSERT_NE(drawn, nullptr);
  ASSERT_NE(rim, nullptr);
  EXPECT_EQ(rim->kind, MeshKind::Cylinder);
  EXPECT_EQ(rim->color, h->color);
  EXPECT_FLOAT_EQ(rim->width, 6);
  // All 16 matrix elements must match: the width is passed separately and must not show up as a
  // larger world matrix.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(rim->world.m[i], drawn->world.m[i]);
  EXPECT_EQ(drawn->color, shape->color);
}

TEST_F(OutlineTest, CountedByTheNullRendererAndGoneWithTheObject) {
  render::NullRenderer null;
  scene_renderer_.Attach(&null);
  SceneObject* a = Object("A");
  AddShape(a);
  Outline(a);
  SceneObject* b = Object("B");
  AddShape(b);
  Outline(b);
  Frame();
  EXPECT_EQ(Outlines(), 2);
  Destroy(a);
  engine_.Step(1.0f / 60);
  Frame();
  EXPECT_EQ(Outlines(), 1);
  // Only B is left, with one shape and one outline. A primitive count of 1 shows that outlines are
  // counted apart from primitives.
  EXPECT_EQ(scene_renderer_.last_stats().renderer.primitives, 1);
}

}  // namespace
}  // namespace engine::fx
