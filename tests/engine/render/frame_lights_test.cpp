// Lights besides the sun: which ones a frame keeps (the nearest, live ones) and what they do to
// pixels in a real window (point and spot falloff, the cone, glowing primitives).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "component_test_support.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "render_test_support.h"

namespace engine::render {
namespace {

using namespace engine::render::testing;

class FrameLightPicking : public SceneFixture {};

TEST_F(FrameLightPicking, KeepsTheNearestLiveLightsUpToTheLimit) {
  std::vector<Light*> lights;
  for (int i = 0; i < kMaxFrameLights + 4; ++i) {
    auto* l = Object("L" + std::to_string(i), {0, 0, static_cast<float>(i * 10)})->AddComponent<Light>();
    l->range = 5;
    lights.push_back(l);
  }
  lights[0]->intensity = 0;                                    // dark: not a light
  lights[1]->SetEnabled(false);                                // off
  lights[2]->range = std::numeric_limits<float>::quiet_NaN();  // broken data
  lights[3]->scene_object()->transform.local_position = {0, 0, std::nanf("")};
  lights[4]->range = 1000;  // far away but its reach covers the eye: it counts as near
  engine_.Step(1.0f / 60);
  const auto& picked = scene_renderer_.PickLights({0, 0, 0});
  ASSERT_EQ(static_cast<int>(picked.size()), kMaxFrameLights);
  EXPECT_FLOAT_EQ(picked[0].range, 1000);
  for (size_t i = 1; i < picked.size(); ++i) {
    EXPECT_FLOAT_EQ(picked[i].position.z, static_cast<float>((i + 4) * 10)) << "nearest first";
    EXPECT_FLOAT_EQ(picked[i].cos_half_angle, -1) << "a point light";
  }
}

TEST_F(FrameLightPicking, ASpotShinesAlongItsObjectsForwardWithItsConeAndIntensity) {
  SceneObject* o = Object("Torch", {1, 2, 3});
  o->transform.local_rotation = Quat::Euler({0, 90, 0});
  auto* l = o->AddComponent<Light>();
  l->kind = LightKind::Spot;
  l->spotAngle = 60;
  l->intensity = 2;
  l->color = {0.5f, 0.25f, 1, 1};
  engine_.Step(1.0f / 60);
  const auto& picked = scene_renderer_.PickLights({0, 0, 0});
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_NEAR(picked[0].direction.x, 1, 1e-4f);
  EXPECT_NEAR(picked[0].cos_half_angle, std::cos(30 * kDegToRad), 1e-5f);
  EXPECT_FLOAT_EQ(picked[0].color.r, 1);
  EXPECT_FLOAT_EQ(picked[0].color.b, 2);
}

// ---- in a window

class FrameLightPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no DISPLAY (the CI runs this under xvfb-run)";
    KeepVideoOpenUntilExit();
    ASSERT_TRUE(window_.Open(TestWindowOptions())) << window_.Error();
    renderer_ = GlRenderer::Create();
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override {
    renderer_.reset();
    window_.Close();
  }
  // A grey wall facing the camera, lit from behind by the sun (so only ambient and the frame's
  // lights show on it), optionally glowing.
  PixelBuffer Wall(const std::vector<FrameLight>& lights, bool glowing = false) {
    renderer_->BeginFrame(kWidth, kHeight, {0, 0, 0, 1});
    renderer_->SetCamera(camera_.view, camera_.projection, camera_.eye);
    renderer_->SetLight({0, 0, 1}, Color::White(), 0.1f);
    renderer_->SetLights(lights.data(), static_cast<int>(lights.size()));
    const Mat4 world = Mat4::TRS({0, 0, 0}, {}, {8, 8, 0.1f});
    if (glowing)
      renderer_->DrawEmissive(MeshKind::Box, world, {0.5f, 0.5f, 0.5f, 1});
    else
      renderer_->Draw(MeshKind::Box, world, {0.5f, 0.5f, 0.5f, 1});
    renderer_->EndFrame();
    PixelBuffer pixels;
    EXPECT_TRUE(renderer_->ReadPixels(&pixels));
    window_.Swap();
    return pixels;
  }
  int Red(const PixelBuffer& p, Vec3 world) {
    auto px = camera_.Pixel(world);
    return RgbAt(p, px[0], px[1])[0];
  }

  Window window_;
  std::unique_ptr<GlRenderer> renderer_;
  TestCamera camera_;
};

FrameLight Point(Vec3 at, float range) {
  FrameLight l;
  l.position = at;
  l.range = range;
  return l;
}

TEST_F(FrameLightPixels, PointAndSpotLightTheWallWithinTheirReach) {
  const int ambient_only = Red(Wall({}), {0, 0, 0.05f});
  EXPECT_NEAR(ambient_only, 13, 4);  // 0.5 grey at ambient 0.1

  const PixelBuffer point = Wall({Point({0, 0, 1}, 4)});
  EXPECT_GT(Red(point, {0, 0, 0.05f}), ambient_only + 40) << "lit right in front of the light";
  EXPECT_GT(Red(point, {0, 0, 0.05f}), Red(point, {1.5f, 0, 0.05f})) << "falls off with distance";
  EXPECT_NEAR(Red(Wall({Point({0, 0, 6}, 2)}), {0, 0, 0.05f}), ambient_only, 2) << "out of range";

  FrameLight spot = Point({0, 0, 2}, 6);
  spot.direction = {0, 0, -1};
  spot.cos_half_angle = std::cos(15 * kDegToRad);
  const PixelBuffer cone = Wall({spot});
  EXPECT_GT(Red(cone, {0, 0, 0.05f}), ambient_only + 40) << "inside the cone";
  EXPECT_NEAR(Red(cone, {1.5f, 0, 0.05f}), ambient_only, 3) << "outside the cone (37 degrees off)";
  spot.direction = {0, 0, 1};
  EXPECT_NEAR(Red(Wall({spot}), {0, 0, 0.05f}), ambient_only, 2) << "turned away";

  // More lights than the limit: the extra ones are ignored, nothing breaks.
  std::vector<FrameLight> many(kMaxFrameLights + 3, Point({0, 0, 1}, 4));
  EXPECT_GT(Red(Wall(many), {0, 0, 0.05f}), ambient_only + 40);
}

TEST_F(FrameLightPixels, AGlowingPrimitiveShowsItsOwnColourInTheDark) {
  EXPECT_NEAR(Red(Wall({}, true), {0, 0, 0.05f}), 128, 3);
}

}  // namespace
}  // namespace engine::render
