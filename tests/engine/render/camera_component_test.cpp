// Cameras: which one is the main camera, their matrices, screen rays and projected points.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "component_test_support.h"

namespace engine::render {
namespace {

using testing::Distance;
using testing::SceneFixture;

// Common base that lets the plain tests and the two parameterised suites share the scene, renderer
// and call recorder of SceneFixture. Tests add cameras and then either ask the renderer for its
// main camera, draw a frame and inspect the recorded calls, or use a camera's matrices and rays
// directly.
class CameraTest : public SceneFixture {};

// One camera to create. `active` applies to its scene object and `enabled` to the component;
// either being false rules the camera out.
struct CameraSetup {
  const char* name;
  float depth;
  bool active;
  bool enabled;
};

struct MainCameraCase {
  const char* name;
  // Added to the scene in this order, which decides a tie in depth.
  std::vector<CameraSetup> cameras;
  const char* expected;  // null: no main camera
};

// gtest calls this to name the parameter in its output; without it the struct would be printed as
// raw bytes.
void PrintTo(const MainCameraCase& c, std::ostream* os) { *os << c.name; }

class MainCameraTest : public CameraTest, public ::testing::WithParamInterface<MainCameraCase> {};

const MainCameraCase kMainCameraCases[] = {
    {"Single", {{"A", 0, true, true}}, "A"},
    {"HighestDepthWins", {{"A", 0, true, true}, {"B", 3, true, true}, {"C", -1, true, true}}, "B"},
    {"HighestDepthInactive", {{"A", 0, true, true}, {"B", 3, false, true}}, "A"},
    {"HighestDepthDisabled", {{"A", 0, true, true}, {"B", 3, true, false}}, "A"},
    {"TieGoesToTheFirst", {{"A", 1, true, true}, {"B", 1, true, true}}, "A"},
    {"NegativeDepthsOnly", {{"A", -5, true, true}, {"B", -2, true, true}}, "B"},
    {"NoneLive", {{"A", 0, false, true}, {"B", 0, true, false}}, nullptr},
};

TEST_P(MainCameraTest, PicksTheLiveCameraWithTheHighestDepth) {
  for (const CameraSetup& setup : GetParam().cameras) {
    Camera* c = AddCamera(setup.name, {0, 1, -10}, {}, setup.depth);
    c->SetEnabled(setup.enabled);
    c->scene_object()->SetActive(setup.active);
  }
  // Gives the frame something to draw, so the draw count below can tell a rendered frame from an
  // empty one.
  AddShape(Object("Box"));
  Frame();
  Camera* main = scene_renderer_.MainCamera();
  if (!GetParam().expected) {
    EXPECT_EQ(main, nullptr);
    // Without a main camera the frame makes no renderer calls at all, even with a shape in the
    // scene.
    EXPECT_EQ(recorder_.calls.size(), 0u);
    return;
  }
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->scene_object()->name, GetParam().expected);
  // The frame was drawn from it.
  const Mat4 view = main->ViewMatrix();
  // Compares all 16 elements of the recorded view matrix, so drawing from another camera at the
  // same position but with a different rotation would show too.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(recorder_.passes[0].view.m[i], view.m[i]);
  EXPECT_EQ(recorder_.DrawsIn(0), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainCameraTest, ::testing::ValuesIn(kMainCameraCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The main camera is asked for right after each change of activation, with no frame in between, so
// a choice remembered from an earlier call would fail. After the destruction the engine takes one
// step before the question is repeated.
TEST_F(CameraTest, MainCameraFollowsActivationBetweenFrames) {
  Camera* low = AddCamera("Low", {}, {}, 0);
  Camera* high = AddCamera("High", {}, {}, 1);
  EXPECT_EQ(scene_renderer_.MainCamera(), high);
  high->scene_object()->SetActive(false);
  EXPECT_EQ(scene_renderer_.MainCamera(), low);
  high->scene_object()->SetActive(true);
  EXPECT_EQ(scene_renderer_.MainCamera(), high);
  Destroy(high->scene_object());
  engine_.Step(1.0f / 60);
  EXPECT_EQ(scene_renderer_.MainCamera(), low);
}

struct RayCase {
  const char* name;
  Vec3 euler;
  bool orthographic;
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class CameraRayTest : public CameraTest, public ::testing::WithParamInterface<RayCase> {
 protected:
  // Placed away from the origin so that a ray or matrix that ignores the camera's position gives
  // wrong numbers.
  Camera* Make() {
    Camera* c = AddCamera("Cam", {1, 2, 3}, GetParam().euler);
    c->orthographic = GetParam().orthographic;
    c->orthographicSize = 4;
    return c;
  }
};

const RayCase kRayCases[] = {
    {"Ahead", {0, 0, 0}, false},        {"TurnedRight", {0, 90, 0}, false},
    {"LookingDown", {60, 0, 0}, false}, {"Tilted", {-20, 135, 15}, false},
    {"OrthoAhead", {0, 0, 0}, true},    {"OrthoTopDown", {90, 30, 0}, true},
};

TEST_P(CameraRayTest, TheCentreRayLooksAlongTheForward) {
  Camera* c = Make();
  const Vec2 viewport{640, 360};
  // Half of 640 x 360, the exact middle of the viewport.
  Ray ray = c->ScreenPointToRay({320, 180}, viewport);
  const Vec3 forward = c->transform().forward();
  EXPECT_LT(Distance(ray.direction, forward), 1e-4f);
  EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
  // It starts on the near plane, on the camera's axis.
  EXPECT_LT(Distance(ray.origin, c->transform().position() + forward * c->nearClip), 1e-4f);
}

TEST_P(CameraRayTest, TopRightPixelLiesToTheRightAndAbove) {
  Camera* c = Make();
  // Pixel y runs downwards, so y = 0 is the top row and x = 639 the last column.
  Ray ray = c->ScreenPointToRay({639, 0}, {640, 360});
  // Five units along the ray, relative to the camera. In perspective the ray's direction carries
  // the point off the axis; in orthographic view, where rays run parallel to the forward, its
  // origin does.
  const Vec3 off = ray.origin + ray.direction * 5 - c->transform().position();
  EXPECT_GT(Dot(off, c->transform().right()), 0);
  EXPECT_GT(Dot(off, c->transform().up()), 0);
}

// A point along the ray through a pixel projects back onto that pixel, both by
// WorldToScreenPoint and by the matrices the frame is drawn with.
TEST_P(CameraRayTest, PointsOnAPixelsRayProjectBackOntoIt) {
  Camera* c = Make();
  const Vec2 viewport{640, 360};
  // The view matrix applies first, so it stands on the right. The aspect must match the viewport,
  // or x would not land on the pixel.
  const Mat4 view_projection = c->ProjectionMatrix(640.0f / 360.0f) * c->ViewMatrix();
  for (Vec2 pixel : {Vec2{320, 180}, Vec2{10, 20}, Vec2{600, 340}, Vec2{100, 300}}) {
    Ray ray = c->ScreenPointToRay(pixel, viewport);
    // Several distances along the same ray must give the same pixel; only the depth may change.
    for (float t : {0.5f, 7.0f, 40.0f}) {
      const Vec3 world = ray.origin + ray.direction * t;
      const Vec3 screen = c->WorldToScreenPoint(world, viewport);
      EXPECT_NEAR(screen.x, pixel.x, 0.01f);
      EXPECT_NEAR(screen.y, pixel.y, 0.01f);
      // Screen z is the distance along the camera's forward, not the length of the ray, so it is
      // smaller than the true distance for points off the axis.
      EXPECT_NEAR(screen.z, Dot(world - c->transform().position(), c->transform().forward()), 1e-3f);

      const float* m = view_projection.m;
      float clip[4];
      // Multiplies by hand with w = 1. The matrix is stored by columns: element (row, column) is
      // m[4 * column + row], so m[12 + row] is the translation.
      for (int row = 0; row < 4; ++row)
        clip[row] = m[row] * world.x + m[4 + row] * world.y + m[8 + row] * world.z + m[12 + row];
      // After the division by w, -1 to 1 maps to 0 to 640: a value of 0 gives 0.5 * 640 = 320.
      EXPECT_NEAR((clip[0] / clip[3] * 0.5f + 0.5f) * viewport.x, pixel.x, 0.02f);
      // Vertically flipped, because clip space points up and pixels count down: 1 gives row 0 and
      // -1 gives row 360.
      EXPECT_NEAR((0.5f - clip[1] / clip[3] * 0.5f) * viewport.y, pixel.y, 0.02f);
      EXPECT_GT(clip[2] / clip[3], -1.0001f);  // within the depth range
      EXPECT_LT(clip[2] / clip[3], 1.0001f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraRayTest, ::testing::ValuesIn(kRayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Negative clip distances, a zero field of view, a zero size, a zero aspect and an empty viewport
// would each invite a division by zero or an inverted range. The matrix must stay finite all the
// same, and the ray falls back to the camera's forward.
TEST_F(CameraTest, BadSettingsStillGiveFiniteMatricesAndRays) {
  Camera* c = AddCamera("Cam");
  c->nearClip = -1;
  c->farClip = -5;
  c->fieldOfView = 0;
  c->orthographicSize = 0;
  for (bool ortho : {false, true}) {
    c->orthographic = ortho;
    const Mat4 p = c->ProjectionMatrix(0);
    for (float v : p.m) EXPECT_TRUE(std::isfinite(v));
    Ray ray = c->ScreenPointToRay({5, 5}, {0, 0});
    EXPECT_LT(Distance(ray.direction, c->transform().forward()), 1e-5f);
  }
}

TEST_F(CameraTest, FieldOfViewSetsTheEdgeRayAngle) {
  Camera* c = AddCamera("Cam", {}, {});
  c->fieldOfView = 90;
  // Middle column, top edge: the ray leaves the axis vertically only. The field of view spans the
  // full height, so 90 degrees gives half of that, 45, from the axis to the edge.
  Ray top = c->ScreenPointToRay({50, 0}, {100, 100});
  EXPECT_NEAR(std::acos(Dot(top.direction, {0, 0, 1})) * kRadToDeg, 45, 0.01f);
}

}  // namespace
}  // namespace engine::render
