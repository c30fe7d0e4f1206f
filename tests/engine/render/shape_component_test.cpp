// Shapes in the scene renderer: which ones a frame draws, where, and what scene files say.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "component_test_support.h"
#include "engine/core/log.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_types.h"
#include "engine/scene_file/loader.h"

namespace engine::render {
namespace {

using testing::Det3;
using testing::Distance;
using testing::SceneFixture;

// Builds shapes and cameras in a scene, or from scene-file text, and checks which draws come out
// and which fields got set. The tests on ShapeTest place objects, call Frame() once the scene is
// ready, then read the recorder's calls and passes and the scene renderer's last stats. SetUp adds
// a camera first, because a frame without an active camera draws no shapes. ShapeFileTest needs no
// renderer: it registers the render types, builds a scene from JSON and reads the components back.
class ShapeTest : public SceneFixture {
 public:
  void SetUp() override { AddCamera("Camera"); }
  // Detach hands over ownership, so the tree is kept alive through the frame: its shape must be
  // missing because it was detached, not because it was destroyed.
  std::unique_ptr<SceneObject> kept_;  // a detached tree
};

// The expected count is returned by the same function that builds the objects, so a case can't
// drift from its expectation.
struct VisibilityCase {
  const char* name;
  // Builds the case on a fresh scene; returns the number of shapes the frame should draw.
  std::function<int(ShapeTest&, SceneObject* root)> build;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would show up as raw bytes.
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the ordinary fixture, so the TEST_F tests can go on
// using ShapeTest without one.
class ShapeVisibilityTest : public ShapeTest, public ::testing::WithParamInterface<VisibilityCase> {};

const VisibilityCase kVisibilityCases[] = {
    {"Active",
     [](ShapeTest& t, SceneObject* root) {
       t.AddShape(root);
       return 1;
     }},
    {"ObjectInactive",
     [](ShapeTest& t, SceneObject* root) {
       t.AddShape(root);
       root->SetActive(false);
       return 0;
     }},
    {"ParentInactive",
     [](ShapeTest& t, SceneObject* root) {
       // The shape sits on the child, whose own active flag is left alone; only the parent above
       // it is switched off.
       t.AddShape(t.Object("Child", {}, root));
       root->SetActive(false);
       return 0;
     }},
    {"ComponentDisabled",
     [](ShapeTest& t, SceneObject* root) {
       t.AddShape(root)->SetEnabled(false);
       return 0;
     }},
    {"NotVisible",
     [](ShapeTest& t, SceneObject* root) {
       t.AddShape(root)->SetVisible(false);
       return 0;
     }},
    {"ReactivatedObject",
     [](ShapeTest& t, SceneObject* root) {
       t.AddShape(root);
       // Off and on again must list the shape exactly once: 0 would mean it was lost, 2 that it
       // was listed twice.
       root->SetActive(false);
       root->SetActive(true);
       return 1;
     }},
    {"AddedWhileInactiveThenActivated",
     [](ShapeTest& t, SceneObject* root) {
       // The shape arrives while its object is inactive, so it has to be picked up by the later
       // activation rather than by being added.
       root->SetActive(false);
       t.AddShape(root);
       root->SetActive(true);
       return 1;
     }},
    {"Destroyed",
     [](ShapeTest& t, SceneObject* root) {
       t.AddShape(root);
       // A second shape that stays alive: the count of 1 then shows that the destroyed one went
       // and nothing else did.
       t.AddShape(t.Object("Other"));
       Destroy(root);
       // One step runs between Destroy and the frame, so the case looks at the state after a step,
       // not right after the call.
       t.engine_.Step(1.0f / 60);
       return 1;
     }},
    {"Detached",
     [](ShapeTest& t, SceneObject* root) {
       SceneObject* child = t.Object("Child", {}, root);
       t.AddShape(child);
       // The root keeps its own shape, so of the two only the one on the detached child may
       // disappear.
       t.AddShape(root);
       t.kept_ = child->Detach();
       return 1;
     }},
    {"PersistentScene",
     [](ShapeTest& t, SceneObject*) {
       // The shape lives outside the fixture's scene, and the root passed in stays without one, so
       // the single draw can only come from the persistent scene.
       SceneObject* kept = t.engine_.persistent_scene().CreateRoot("Kept");
       t.AddShape(kept);
       return 1;
     }},
};

TEST_P(ShapeVisibilityTest, DrawsExactlyTheLiveVisibleShapes) {
  SceneObject* root = Object("Root");
  const int expected = GetParam().build(*this, root);
  Frame();
  // The same number is checked at three points: the draws the recorder received, the shapes the
  // scene renderer counted and the primitives in the renderer's own stats.
  EXPECT_EQ(recorder_.DrawsIn(0), expected);
  EXPECT_EQ(scene_renderer_.last_stats().shapes, expected);
  EXPECT_EQ(scene_renderer_.last_stats().renderer.primitives, expected);
}

// The case name becomes the test's suffix, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeVisibilityTest, ::testing::ValuesIn(kVisibilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapeTest, CountsEveryKindWithTheNullRenderer) {
  NullRenderer null;
  scene_renderer_.Attach(&null);
  // Two boxes and one each of the five other kinds make 7. The hidden sphere added below would
  // raise the total to 8 and the spheres to 2 if it were counted.
  const MeshKind kinds[] = {MeshKind::Box,     MeshKind::Box,   MeshKind::Cylinder, MeshKind::Sphere,
                            MeshKind::Capsule, MeshKind::Plane, MeshKind::Quad};
  for (MeshKind k : kinds) AddShape(Object("S"), k);
  SceneObject* hidden = Object("Hidden");
  AddShape(hidden, MeshKind::Sphere);
  hidden->SetActive(false);
  Frame();
  const RenderStats& s = scene_renderer_.last_stats().renderer;
  EXPECT_EQ(s.primitives, 7);
  EXPECT_EQ(s.passes, 1);
  EXPECT_EQ(s.by_kind[static_cast<int>(MeshKind::Box)], 2);
  EXPECT_EQ(s.by_kind[static_cast<int>(MeshKind::Sphere)], 1);
  EXPECT_EQ(s.by_kind[static_cast<int>(MeshKind::Quad)], 1);
  EXPECT_EQ(null.Frames(), 1);
}

TEST_F(ShapeTest, RemovingFromTheMiddleKeepsTheOthersListed) {
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 6; ++i) {
    objects.push_back(Object("S" + std::to_string(i)));
    AddShape(objects.back());
  }
  // From shapes 0 to 5, 1 and 4 leave, 1 returns and 0 is disabled, which leaves 1, 2, 3 and 5:
  // four draws. Bringing back 4 and 0 must then give all six, so no removal may have dropped or
  // duplicated a neighbour.
  objects[1]->SetActive(false);
  objects[4]->SetActive(false);
  objects[1]->SetActive(true);
  objects[0]->GetComponent<Shape>()->SetEnabled(false);
  Frame();
  EXPECT_EQ(recorder_.DrawsIn(0), 4);
  EXPECT_EQ(scene_renderer_.live_shape_count(), 4);
  objects[4]->SetActive(true);
  objects[0]->GetComponent<Shape>()->SetEnabled(true);
  Frame();
  EXPECT_EQ(recorder_.DrawsIn(0), 6);
}

TEST_F(ShapeTest, WithoutARendererNothingHappens) {
  scene_renderer_.Attach(nullptr);
  AddShape(Object("S"));
  Frame();
  EXPECT_EQ(recorder_.frames, 0);
  EXPECT_EQ(scene_renderer_.renderer(), nullptr);
}

// The primitive lands where the object, offset, rotation and size put it: the eight corners of
// the drawn box are the eight expected corners (the drawn matrix may mirror the unit box).
TEST_F(ShapeTest, PlacesThePrimitiveByObjectOffsetRotationAndSize) {
  SceneObject* parent = Object("Parent", {2, 0, 1});
  parent->transform.SetLocalRotation(Quat::Euler({0, 90, 0}));
  parent->transform.SetLocalScale({2, 2, 2});
  SceneObject* o = Object("Box", {1, 0, 0}, parent);
  Shape* s = AddShape(o);
  s->offset = {0, 0.5f, 0};
  s->size = {1, 2, 3};
  s->rotation = Quat::Euler({0, 0, 30});
  Frame();
  ASSERT_EQ(recorder_.calls.size(), 1u);
  const Mat4 drawn = recorder_.calls[0].world;
  // Read from the right: the size scales the unit box, then the shape's rotation and offset apply,
  // and the object's world matrix comes last.
  const Mat4 expected = o->transform.WorldMatrix() * Mat4::TRS(s->offset, s->rotation, s->size);
  for (int c = 0; c < 8; ++c) {
    // Each bit of c picks the sign on one axis: c = 5 (binary 101) gives (0.5, -0.5, 0.5).
    Vec3 corner{(c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f};
    Vec3 want = expected.TransformPoint(corner);
    // The closest of all eight drawn corners is taken, because a mirrored matrix sends a given
    // unit corner to a different expected one; comparing index by index would fail on a correct
    // box.
    float nearest = 1e9f;
    for (int d = 0; d < 8; ++d) {
      Vec3 other{(d & 1) ? 0.5f : -0.5f, (d & 2) ? 0.5f : -0.5f, (d & 4) ? 0.5f : -0.5f};
      nearest = std::min(nearest, Distance(drawn.TransformPoint(other), want));
    }
    EXPECT_LT(nearest, 1e-4f) << "corner " << c;
  }
  // The centre: parent at (2,0,1) turned 90 degrees and doubled; the child 1 m along the parent's
  // x, which now points along -z, so 2 m; the offset lifts by 0.5 * 2.
  EXPECT_LT(Distance(drawn.TransformPoint({}), {2, 1, -1}), 1e-4f);
}

// What the renderer sees must keep the meshes' counter-clockwise front faces: view times world
// must not mirror, for any camera and object turn (else back-face culling shows the insides).
TEST_F(ShapeTest, ViewTimesDrawnWorldNeverMirrors) {
  // Every turn is used for the camera and for the object, which makes 25 pairs.
  const Vec3 turns[] = {{0, 0, 0}, {0, 90, 0}, {30, -45, 0}, {-80, 200, 10}, {0, 180, 0}};
  Camera* camera = AddCamera("Main", {3, 2, -6}, {}, 5);
  SceneObject* o = Object("Box");
  AddShape(o);
  int seen = 0;
  for (Vec3 camera_turn : turns) {
    for (Vec3 object_turn : turns) {
      camera->transform().SetLocalRotation(Quat::Euler(camera_turn));
      o->transform.SetLocalRotation(Quat::Euler(object_turn));
      Frame();
      if (recorder_.calls.empty()) continue;  // the camera looks away: culled
      ++seen;
      // A negative determinant of the 3x3 part means a mirroring, which would reverse the
      // triangles' winding.
      EXPECT_GT(Det3(recorder_.passes[0].view * recorder_.calls[0].world), 0)
          << "camera " << camera_turn.y << ", object " << object_turn.y;
    }
  }
  // Culled pairs are skipped, so without this floor the test could pass having checked nothing.
  EXPECT_GE(seen, 10);
}

// Shapes outside the camera's view are not sent to the renderer; those in view are.
TEST_F(ShapeTest, ShapesOutsideTheViewAreCulled) {
  AddCamera("Main", {0, 1, -10}, {}, 5);
  SceneObject* ahead = Object("Ahead");
  ahead->transform.SetLocalPosition({0, 1, 10});
  AddShape(ahead);
  SceneObject* behind = Object("Behind");
  behind->transform.SetLocalPosition({0, 1, -30});
  AddShape(behind);
  SceneObject* big_behind = Object("BigAside");  // its centre is out of view, its body is not
  big_behind->transform.SetLocalPosition({-30, 1, 10});
  // The scale stretches the box around its centre at x = -30: with a size of 1 it reaches from -55
  // to -5. A cull that looked only at centres would drop it.
  big_behind->transform.SetLocalScale({50, 1, 1});
  AddShape(big_behind);
  Frame();
  // Ahead and BigAside. Three calls would mean no culling, one would mean the big box was lost.
  EXPECT_EQ(recorder_.calls.size(), 2u);
}

TEST_F(ShapeTest, NoCameraDrawsOnlyTheSky) {
  // This runs before the shape is added; afterwards it would switch off the shape's root as well,
  // and zero calls would prove nothing about the camera.
  for (auto& root : scene().roots()) root->SetActive(false);  // the fixture's camera
  AddShape(Object("S"));
  Frame();
  // The frame itself still reaches the renderer, only without draw calls.
  EXPECT_EQ(recorder_.frames, 1);
  EXPECT_EQ(recorder_.calls.size(), 0u);
  EXPECT_FALSE(scene_renderer_.last_stats().main_camera);
}

class ShapeFileTest : public ::testing::Test {
 protected:
  // The types must be known before a build, since the loader refuses a component type it has no
  // registration for.
  void SetUp() override { RegisterRenderTypes(); }
  // Wraps the given text as the component list of a single object, so a caller may pass several
  // components separated by commas and finds them all on roots()[0].
  bool Build(const std::string& components, std::string* error) {
    const std::string text = R"({"objects": [{"name": "Thing", "components": [)" + components + "]}]}";
    return scene_file::BuildScene(text, "test.json", scene_, error);
  }
  Engine engine_;
  Scene scene_{"Test"};
};

TEST_F(ShapeFileTest, ReadsKindByNameAndTheOtherFields) {
  std::string error;
  ASSERT_TRUE(Build(R"({"type": "Shape", "kind": "Cylinder", "color": "#ff8000", "size": [1, 2, 3],
                        "offset": [0, 1, 0], "rotation": [0, 90, 0], "visible": false})",
                    &error))
      << error;
  Shape* s = scene_.roots()[0]->GetComponent<Shape>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, MeshKind::Cylinder);
  // The green byte of #ff8000 is hex 80, which is 128 of 255.
  EXPECT_FLOAT_EQ(s->color.g, 128.0f / 255.0f);
  EXPECT_EQ(s->size, (Vec3{1, 2, 3}));
  EXPECT_EQ(s->offset, (Vec3{0, 1, 0}));
  EXPECT_FALSE(s->visible);
  // A turn of 90 degrees about y takes +z to +x. Checking the turned vector avoids comparing
  // quaternion parts, where q and -q are the same rotation.
  EXPECT_NEAR(s->rotation.Rotate({0, 0, 1}).x, 1, 1e-5f);
}

TEST_F(ShapeFileTest, AnUnknownKindIsAnErrorNamingTheField) {
  std::string error;
  EXPECT_FALSE(Build(R"({"type": "Shape", "kind": "Cube"})", &error));
  EXPECT_NE(error.find("kind"), std::string::npos) << error;
  EXPECT_NE(error.find("Cube"), std::string::npos) << error;
  // A refused file must leave no object behind, not even the one whose component failed.
  EXPECT_TRUE(scene_.roots().empty());
}

TEST_F(ShapeFileTest, CameraAndLightingReadTheirFields) {
  std::string error;
  ASSERT_TRUE(Build(R"({"type": "Camera", "fieldOfView": 70, "depth": 2, "orthographic": true,
                        "orthographicSize": 12},
                       {"type": "SceneLighting", "sunDirection": [0, -1, 0], "ambient": 0.3,
                        "skyColor": [0.1, 0.2, 0.3], "fogStart": 10, "fogEnd": 20})",
                    &error))
      << error;
  auto* c = scene_.roots()[0]->GetComponent<Camera>();
  auto* l = scene_.roots()[0]->GetComponent<SceneLighting>();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_FLOAT_EQ(c->fieldOfView, 70);
  EXPECT_FLOAT_EQ(c->depth, 2);
  EXPECT_TRUE(c->orthographic);
  EXPECT_FLOAT_EQ(l->settings.ambient, 0.3f);
  EXPECT_FLOAT_EQ(l->settings.skyColor.b, 0.3f);
  EXPECT_FLOAT_EQ(l->settings.fogEnd, 20);
}

TEST_F(ShapeFileTest, DesignerOperationsReachTheComponents) {
  std::string error;
  ASSERT_TRUE(Build(R"({"type": "Shape"}, {"type": "Camera"})", &error)) << error;
  SceneObject& o = *scene_.roots()[0];
  // Operations are named "Type.Operation" and find the component on the object by that type; the
  // fields are read afterwards to show that the call really arrived.
  EXPECT_TRUE(CallOperation(o, "Shape.SetVisible", false));
  EXPECT_TRUE(CallOperation(o, "Camera.SetDepth", 3.0f));
  EXPECT_FALSE(o.GetComponent<Shape>()->visible);
  EXPECT_FLOAT_EQ(o.GetComponent<Camera>()->depth, 3);
}

}  // namespace
}  // namespace engine::render
