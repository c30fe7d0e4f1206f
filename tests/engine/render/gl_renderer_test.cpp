// The OpenGL renderer in a real window (skipped without a display; CI runs these under Xvfb):
// lighting and fog, outlines, the minimap pass, screenshots.
#include "engine/render/gl_renderer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "render_test_support.h"
#include "tests/support/temp_dir.h"

namespace engine::render {
namespace {

using namespace engine::render::testing;

constexpr Color kSky{0.2f, 0.4f, 0.8f, 1};

class GlRendererTest : public WindowedRendererTest {
 protected:
  void SetUp() override {
    WindowedRendererTest::SetUp();
    if (!Ready()) return;
    ASSERT_EQ(window_.Width(), kWidth);
    ASSERT_EQ(window_.Height(), kHeight);
  }

  void Begin() {
    renderer_->BeginFrame(kWidth, kHeight, kSky);
    renderer_->SetCamera(camera_.view, camera_.projection, camera_.eye);
  }
  PixelBuffer Finish() {
    renderer_->EndFrame();
    PixelBuffer pixels;
    EXPECT_TRUE(renderer_->ReadPixels(&pixels));
    window_.Swap();
    return pixels;
  }
};

struct LightCase {
  const char* name;
  Vec3 light_direction;
  Color light_color;
  float fog_start, fog_end;
  Color expected;  // at the centre of a grey (0.5) box face-on to the camera, ambient 0.2
};

// lit = colour * (ambient + light colour * facing * (1 - ambient)), then fog toward the sky.
const LightCase kLightCases[] = {
    {"FacingTheLight", {0, 0, -1}, {1, 0.5f, 0, 1}, 0, 0, {0.5f, 0.5f * (0.2f + 0.4f), 0.1f, 1}},
    {"LitFromBehind", {0, 0, 1}, Color::White(), 0, 0, {0.1f, 0.1f, 0.1f, 1}},
    {"AtAnAngle",
     Vec3{0, -1, -1},
     Color::White(),
     0,
     0,
     {0.5f * (0.2f + 0.8f * 0.70710678f), 0.5f * (0.2f + 0.8f * 0.70710678f),
      0.5f * (0.2f + 0.8f * 0.70710678f), 1}},
    {"BeyondTheFog", {0, 0, -1}, Color::White(), 1, 2, kSky},
};

class GlRendererLightTest : public GlRendererTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(GlRendererLightTest, ShadesTheBoxAndLeavesTheSkyAround) {
  const LightCase& c = GetParam();
  Begin();
  renderer_->SetLight(c.light_direction, c.light_color, 0.2f);
  renderer_->SetFog(c.fog_start, c.fog_end);
  renderer_->Draw(MeshKind::Box, Mat4::Identity(), {0.5f, 0.5f, 0.5f, 1});
  PixelBuffer pixels = Finish();

  Rgb centre = RgbAt(pixels, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Near(centre, ToRgb(c.expected)))
      << Describe(centre) << " expected " << Describe(ToRgb(c.expected));
  for (auto [x, y] : {std::pair{2, 2}, std::pair{kWidth - 3, kHeight - 3}}) {
    EXPECT_TRUE(Near(RgbAt(pixels, x, y), ToRgb(kSky), 1)) << Describe(RgbAt(pixels, x, y));
  }
  EXPECT_EQ(renderer_->Stats().primitives, 1);
  EXPECT_EQ(renderer_->Stats().batches, 1);
}

INSTANTIATE_TEST_SUITE_P(Light, GlRendererLightTest, ::testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first frames also get the programs for each mix of lights compiled (one a frame, drawn at
// the world's origin with no area): nothing of it may show, and a frame that then draws a lit box
// still draws it right.
TEST_F(GlRendererTest, CompilingAheadLeavesTheFramesUntouched) {
  for (int frame = 0; frame < 50; ++frame) {
    Begin();
    PixelBuffer pixels = Finish();
    for (Vec3 at : {Vec3{0, 0, 0}, Vec3{0.3f, 0.3f, 0}, Vec3{-0.3f, -0.3f, 0}}) {
      auto [x, y] = camera_.Pixel(at);
      ASSERT_TRUE(Near(RgbAt(pixels, x, y), ToRgb(kSky)))
          << "frame " << frame << ": " << Describe(RgbAt(pixels, x, y));
    }
    EXPECT_EQ(renderer_->Stats().batches, 0) << "frame " << frame;
  }
  Begin();
  renderer_->SetLight({0, 0, 1}, Color::White(), 0.1f);
  FrameLight lamp;
  lamp.position = {0, 0, 2};  // between the camera and the box
  lamp.range = 6;
  lamp.color = {1, 0, 0, 1};
  renderer_->SetLights(&lamp, 1);
  renderer_->Draw(MeshKind::Box, Mat4::TRS({0, 0, 0}, {}, {1, 1, 1}), {0.5f, 0.5f, 0.5f, 1});
  PixelBuffer pixels = Finish();
  auto [x, y] = camera_.Pixel({0, 0, 0});
  EXPECT_GT(RgbAt(pixels, x, y)[0], RgbAt(pixels, x, y)[1] + 30) << Describe(RgbAt(pixels, x, y));
}

TEST_F(GlRendererTest, BatchesManyPrimitivesIntoOneCallPerKind) {
  Begin();
  renderer_->SetLight({0, 0, -1}, Color::White(), 1);
  // A row of spheres and boxes; the rightmost box is at x = +2.
  for (int i = 0; i < 50; ++i) {
    float x = -2 + 4.0f * static_cast<float>(i) / 49;
    renderer_->Draw(i % 2 ? MeshKind::Box : MeshKind::Sphere, Mat4::TRS({x, 0, 0}, {}, {0.2f, 0.2f, 0.2f}),
                    Color::Red());
  }
  PixelBuffer pixels = Finish();
  EXPECT_EQ(renderer_->Stats().primitives, 50);
  EXPECT_EQ(renderer_->Stats().batches, 2);
  // Both ends of the row are drawn: every instance of the batch reached the screen.
  for (Vec3 end : {Vec3{-2, 0, 0}, Vec3{2, 0, 0}}) {
    auto [x, y] = camera_.Pixel(end);
    EXPECT_TRUE(Near(RgbAt(pixels, x, y), {255, 0, 0}))
        << "at x " << end.x << ": " << Describe(RgbAt(pixels, x, y));
  }
}

struct OutlineCase {
  MeshKind kind;
  Quat rotation;
};

const OutlineCase kOutlineCases[] = {
    {MeshKind::Box, {}},
    {MeshKind::Sphere, {}},
    {MeshKind::Quad, Quat::Euler({40, 0, 0})},  // tilted: the rim must not cover the face
};

class GlRendererOutlineTest : public GlRendererTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(GlRendererOutlineTest, RimsTheSilhouette) {
  const Mat4 world = Mat4::TRS({}, GetParam().rotation, {1, 1, 1});
  Begin();
  renderer_->SetLight({0, 0, -1}, Color::White(), 1);
  renderer_->Draw(GetParam().kind, world, Color::Red());
  renderer_->DrawOutline(GetParam().kind, world, {1, 1, 0, 1}, 6);
  PixelBuffer pixels = Finish();

  // Walk the middle row, and the middle column, from the centre outward: shape, then rim, then sky.
  enum Region { kShapeRun, kRimRun, kSkyRun, kOther };
  for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, -1}}) {
    std::vector<std::pair<Region, int>> runs;
    for (int x = kWidth / 2, y = kHeight / 2; x < kWidth && y >= 0; x += dx, y += dy) {
      Rgb c = RgbAt(pixels, x, y);
      Region r = Near(c, {255, 0, 0})     ? kShapeRun
                 : Near(c, {255, 255, 0}) ? kRimRun
                 : Near(c, ToRgb(kSky))   ? kSkyRun
                                          : kOther;
      if (runs.empty() || runs.back().first != r) runs.push_back({r, 0});
      ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 3u) << "direction " << dx << "," << dy;
    EXPECT_EQ(runs[0].first, kShapeRun);
    EXPECT_EQ(runs[1].first, kRimRun);
    EXPECT_EQ(runs[2].first, kSkyRun);
    EXPECT_GE(runs[1].second, 3);
    EXPECT_LE(runs[1].second, 8);
  }
}

INSTANTIATE_TEST_SUITE_P(Outline, GlRendererOutlineTest, ::testing::ValuesIn(kOutlineCases),
                         [](const auto& info) { return std::string(MeshKindName(info.param.kind)); });

TEST_F(GlRendererTest, ViewportPassDrawsOnlyInsideItsRectangleWithItsOwnDepth) {
  // Main pass: a wide red wall close to the camera fills the frame.
  Begin();
  renderer_->SetLight({0, 0, -1}, Color::White(), 1);
  renderer_->Draw(MeshKind::Box, Mat4::TRS({0, 0, 3}, {}, {20, 20, 1}), Color::Red());
  // Minimap pass in the top-right corner: a green wall farther away than the red one. It shows only
  // if the pass cleared the depth, and only inside the rectangle.
  const int x = 200, y = 20, w = 100, h = 80;
  renderer_->SetViewport(x, y, w, h);
  renderer_->SetCamera(camera_.view, camera_.projection, camera_.eye);
  renderer_->Draw(MeshKind::Box, Mat4::TRS({0, 0, 0}, {}, {20, 20, 1}), Color::Green());
  PixelBuffer pixels = Finish();

  const Rgb red{255, 0, 0}, green{0, 255, 0};
  for (auto [px, py] :
       {std::pair{x, y}, {x + w - 1, y}, {x, y + h - 1}, {x + w - 1, y + h - 1}, {x + w / 2, y + h / 2}}) {
    EXPECT_TRUE(Near(RgbAt(pixels, px, py), green))
        << "inside at " << px << "," << py << ": " << Describe(RgbAt(pixels, px, py));
  }
  for (auto [px, py] :
       {std::pair{x - 1, y + h / 2}, {x + w, y + h / 2}, {x + w / 2, y - 1}, {x + w / 2, y + h}}) {
    EXPECT_TRUE(Near(RgbAt(pixels, px, py), red))
        << "outside at " << px << "," << py << ": " << Describe(RgbAt(pixels, px, py));
  }
  EXPECT_EQ(renderer_->Stats().passes, 2);
}

TEST_F(GlRendererTest, ScreenshotIsWrittenTopRowFirst) {
  Begin();
  renderer_->SetViewport(0, 0, kWidth, kHeight / 2);
  renderer_->ClearViewport(Color::Red());  // the top half
  renderer_->EndFrame();
  const test_support::TempDir temp("render");
  const std::string path = temp / "render_screenshot.png";
  ASSERT_TRUE(renderer_->SavePng(path));
  {
    LogCapture log;
    EXPECT_FALSE(renderer_->SavePng(temp / "no/such/folder/shot.png"));
    EXPECT_TRUE(log.Contains("cannot write", LogLevel::Error));
  }
  window_.Swap();

  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(data, nullptr) << stbi_failure_reason();
  PixelBuffer png{w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(data);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  EXPECT_TRUE(Near(RgbAt(png, kWidth / 2, 5), {255, 0, 0})) << Describe(RgbAt(png, kWidth / 2, 5));
  EXPECT_TRUE(Near(RgbAt(png, kWidth / 2, kHeight - 5), ToRgb(kSky)))
      << Describe(RgbAt(png, kWidth / 2, kHeight - 5));
  EXPECT_EQ(png.At(3, 3)[3], 255);
}

}  // namespace
}  // namespace engine::render
