// Lights besides the sun: which ones a frame keeps (the nearest, live ones) and what they do to
// pixels in a real window (point and spot falloff, the cone, glowing primitives).
#include <gtest/gtest.h>

#include <algorithm>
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
  lights[3]->scene_object()->transform.SetLocalPosition({0, 0, std::nanf("")});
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
  o->transform.SetLocalRotation(Quat::Euler({0, 90, 0}));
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

// The player's brightness scales what lights the world (sky, sun, ambient) and clamps bad values.
TEST_F(FrameLightPicking, BrightnessScalesSkySunAndAmbient) {
  AddCamera("Cam");
  engine_.Step(1.0f / 60);
  Frame();
  const Color sky = recorder_.sky, sun = recorder_.light_color;
  const float ambient = recorder_.light_ambient;
  ASSERT_GT(ambient, 0);
  scene_renderer_.SetBrightness(1.5f);
  Frame();
  EXPECT_NEAR(recorder_.light_color.r, sun.r * 1.5f, 1e-5f);
  EXPECT_NEAR(recorder_.light_ambient, std::min(ambient * 1.5f, 1.0f), 1e-5f);
  EXPECT_NEAR(recorder_.sky.b, std::min(sky.b * 1.5f, 1.0f), 1e-5f);
  struct Case {
    float set, reads;
  } cases[] = {{0, 0.25f}, {9, 2}, {std::nanf(""), 1}, {-1, 0.25f}, {0.8f, 0.8f}};
  for (const Case& c : cases) {
    scene_renderer_.SetBrightness(c.set);
    EXPECT_FLOAT_EQ(scene_renderer_.brightness(), c.reads) << c.set;
  }
}

// Which lights each draw gets: every pixel of a draw pays for each light it is given, so a draw
// gets only the lights whose reach (and cone) meets it, and a large surface is drawn in pieces
// that each get their own.
TEST_F(FrameLightPicking, EachDrawGetsOnlyTheLightsThatReachIt) {
  AddCamera("Cam", {0, 60, -60}, {45, 0, 0});
  auto light_at = [&](const std::string& name, Vec3 at, float range) {
    auto* l = Object(name, at)->AddComponent<Light>();
    l->range = range;
    return l;
  };
  light_at("Corner", {15, 1, 15}, 3);  // bit 0 (the nearer light comes first from this eye)
  SceneObject* ground = Object("Ground");
  ground->transform.SetLocalScale({4, 1, 4});  // 40 m square
  AddShape(ground, MeshKind::Plane);
  SceneObject* glow = Object("Glow", {15, 0.5f, 15});
  AddShape(glow)->emissive = true;
  SceneObject* small = Object("Small", {-15, 0.5f, -15});  // far from the light
  AddShape(small);
  StepAndFrame();

  float area = 0;
  int lit = 0, unlit = 0;
  for (const auto& c : recorder_.calls) {
    if (c.kind == MeshKind::Plane) {
      const float half_x = 5 * Vec3{c.world.m[0], c.world.m[1], c.world.m[2]}.Length();
      const float half_z = 5 * Vec3{c.world.m[8], c.world.m[9], c.world.m[10]}.Length();
      area += 4 * half_x * half_z;
      EXPECT_LE(half_x, 2.5f) << "pieces of about 4 m";
      const Vec3 centre = c.world.GetTranslation();
      const float gap = Distance(centre, {15, 1, 15}) - std::sqrt(half_x * half_x + half_z * half_z);
      if (c.lights & 1u) {
        ++lit;
        EXPECT_LT(gap, 3.0f) << "a piece given the light is within its reach";
      } else {
        ++unlit;
        EXPECT_GT(gap, 3.0f - 1e-3f) << "a piece the light reaches is given it";
      }
    } else {
      const bool glowing = Distance(c.world.GetTranslation(), {15, 0.5f, 15}) < 0.1f;
      EXPECT_EQ(c.lights, 0u) << (glowing ? "a glowing shape ignores light" : "out of the light's reach");
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_GT(unlit, 50);
  EXPECT_NEAR(area, 40 * 40, 40 * 40 * 0.02f) << "the pieces cover the ground once (overlapping by a hair)";
}

TEST_F(FrameLightPicking, ASpotIsGivenOnlyToWhatIsInsideItsCone) {
  AddCamera("Cam", {0, 3, -20});
  auto* spot = Object("Spot", {0, 1, 0})->AddComponent<Light>();  // shines along +z
  spot->kind = LightKind::Spot;
  spot->spotAngle = 40;
  spot->range = 12;
  struct Case {
    const char* name;
    Vec3 at;
    bool lit;
  } cases[] = {{"ahead", {0, 1, 6}, true},
               {"behind", {0, 1, -6}, false},
               {"beside, outside the cone", {6, 1, 1}, false},
               {"at the cone's edge, partly inside", {2.6f, 1, 6}, true},
               {"ahead, beyond the range", {0, 1, 14}, false}};
  for (const Case& c : cases) AddShape(Object(c.name, c.at));
  StepAndFrame();
  for (const Case& c : cases) {
    bool found = false;
    for (const auto& call : recorder_.calls) {
      if (Distance(call.world.GetTranslation(), c.at) > 1e-3f) continue;
      found = true;
      EXPECT_EQ((call.lights & 1u) != 0, c.lit) << c.name;
    }
    EXPECT_TRUE(found) << c.name;
  }
}

// A pair of headlights side by side is drawn as one light of both colours between them; lights
// further apart, or pointing differently, stay two.
TEST_F(FrameLightPicking, TwinSpotsSideBySideAreDrawnAsOne) {
  auto spot_at = [&](const std::string& name, Vec3 at, Vec3 euler) {
    SceneObject* o = Object(name, at);
    o->transform.SetLocalRotation(Quat::Euler(euler));
    auto* l = o->AddComponent<Light>();
    l->kind = LightKind::Spot;
    l->range = 28;
    l->color = {1, 0.5f, 0.25f, 1};
    return l;
  };
  spot_at("BeamL", {-0.6f, 0.7f, 0}, {});
  spot_at("BeamR", {0.6f, 0.7f, 0}, {});
  spot_at("Aside", {10, 0.7f, 0}, {});  // same kind and direction, too far from the pair
  spot_at("Turned", {0, 0.7f, 0.3f}, {0, 90, 0});
  engine_.Step(1.0f / 60);
  const auto& picked = scene_renderer_.PickLights({0, 0, 0});
  ASSERT_EQ(picked.size(), 3u);
  int merged = 0;
  for (const FrameLight& l : picked) {
    if (std::abs(l.position.x) > 1e-4f || l.position.z != 0) continue;
    ++merged;
    EXPECT_FLOAT_EQ(l.color.r, 2);
    EXPECT_FLOAT_EQ(l.color.b, 0.5f);
    EXPECT_NEAR(l.position.y, 0.7f, 1e-5f);
  }
  EXPECT_EQ(merged, 1);
}

// ---- in a window

class FrameLightPixels : public WindowedRendererTest {
 protected:
  // A grey wall facing the camera, lit from behind by the sun (so only ambient and the frame's
  // lights show on it), optionally glowing.
  PixelBuffer Wall(const std::vector<FrameLight>& lights, bool glowing = false, unsigned mask = 0xFFu) {
    renderer_->BeginFrame(kWidth, kHeight, {0, 0, 0, 1});
    renderer_->SetCamera(camera_.view, camera_.projection, camera_.eye);
    renderer_->SetLight({0, 0, 1}, Color::White(), 0.1f);
    renderer_->SetLights(lights.data(), static_cast<int>(lights.size()));
    renderer_->SetLightMask(mask);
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

// Point and spot lights fill separate slots of the shader: each light's own colour must arrive
// with each mix of kinds, and a light a draw's mask leaves out must not.
TEST_F(FrameLightPixels, MixedPointsAndSpotsEachKeepTheirOwnColour) {
  FrameLight red_spot = Point({0, 0, 2}, 6);
  red_spot.direction = {0, 0, -1};
  red_spot.cos_half_angle = std::cos(30 * kDegToRad);
  red_spot.color = {1, 0, 0, 1};
  FrameLight green_point = Point({0, 0, 1}, 4);
  green_point.color = {0, 1, 0, 1};
  FrameLight blue_point = Point({1, 0, 1}, 4);
  blue_point.color = {0, 0, 1, 1};
  auto at_centre = [&](const PixelBuffer& p) {
    auto px = camera_.Pixel({0, 0, 0.05f});
    return RgbAt(p, px[0], px[1]);
  };
  const auto dark = at_centre(Wall({}));
  const auto red = at_centre(Wall({red_spot}));
  const auto green = at_centre(Wall({green_point}));
  const auto blue = at_centre(Wall({blue_point}));
  ASSERT_GT(red[0], dark[0] + 40);
  ASSERT_GT(green[1], dark[1] + 40);
  ASSERT_GT(blue[2], dark[2] + 20);
  // The spot first among the lights, so a mix-up of slots would move its colour.
  const auto all = at_centre(Wall({red_spot, green_point, blue_point}));
  EXPECT_NEAR(all[0], red[0], 2);
  EXPECT_NEAR(all[1], green[1], 2);
  EXPECT_NEAR(all[2], blue[2], 2);

  // The spot and the blue point only.
  const auto masked = at_centre(Wall({red_spot, green_point, blue_point}, false, 0b101u));
  EXPECT_NEAR(masked[0], red[0], 2);
  EXPECT_NEAR(masked[1], dark[1], 2) << "left out by the mask";
  EXPECT_NEAR(masked[2], blue[2], 2);
}

TEST_F(FrameLightPixels, AGlowingPrimitiveShowsItsOwnColourInTheDark) {
  EXPECT_NEAR(Red(Wall({}, true), {0, 0, 0.05f}), 128, 3);
}

}  // namespace
}  // namespace engine::render
