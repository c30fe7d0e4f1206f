// The render scale in a real window (skipped without a display; CI runs these under Xvfb): the 3D
// scene drawn smaller and stretched lands where it would at full size, while the UI drawn after it
// keeps every pixel of the full resolution.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/render/canvas2d.h"
#include "engine/render/gl_renderer.h"
#include "render_test_support.h"

namespace engine::render {
namespace {

using namespace engine::render::testing;

const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};

class RenderScaleTest : public WindowedRendererTest {
 protected:
  void SetUp() override {
    WindowedRendererTest::SetUp();
    if (!Ready()) return;
    canvas_ = GlCanvas2D::Create(window_, {});
    ASSERT_NE(canvas_, nullptr);
  }
  void TearDown() override {
    canvas_.reset();
    WindowedRendererTest::TearDown();
  }

  // A black scene with a green "minimap" viewport at (200, 20) 100 x 80 and, with `box`, a white
  // glowing box in the middle; over it the HUD: a red panel from (11, 21) to (61, 51) and a line of
  // text. Returns the frame as shown.
  PixelBuffer Frame(float scale, bool box) {
    renderer_->SetRenderScale(scale);
    renderer_->BeginFrame(kWidth, kHeight, Color::Black());
    renderer_->SetCamera(camera_.view, camera_.projection, camera_.eye);
    if (box) renderer_->DrawEmissive(MeshKind::Box, Mat4::Scaling({2, 2, 2}), Color::White());
    renderer_->SetViewport(200, 20, 100, 80);
    renderer_->ClearViewport(Color::Green());
    renderer_->EndFrame();
    canvas_->NewFrame();
    canvas_->FillRect({11, 21}, {61, 51}, Color::Red());
    canvas_->TextAt({20, 150}, "Objective: 3 of 5 rooms", 18, Color::White());
    canvas_->Render();
    PixelBuffer pixels;
    EXPECT_TRUE(renderer_->ReadPixels(&pixels));
    window_.Swap();
    return pixels;
  }

  std::unique_ptr<GlCanvas2D> canvas_;
};

TEST_F(RenderScaleTest, HudKeepsFullResolutionUnderAHalfScale) {
  const PixelBuffer full = Frame(1.0f, false);
  const PixelBuffer half = Frame(0.5f, false);
  EXPECT_EQ(renderer_->RenderScale(), 0.5f);
  ASSERT_EQ(half.width, kWidth);
  ASSERT_EQ(half.height, kHeight);
  // The panel's edges fall on odd pixels, between two pixels of the half-size scene: still sharp.
  EXPECT_TRUE(Near(RgbAt(half, 11, 21), kRed)) << Describe(RgbAt(half, 11, 21));
  EXPECT_TRUE(Near(RgbAt(half, 60, 50), kRed)) << Describe(RgbAt(half, 60, 50));
  EXPECT_TRUE(Near(RgbAt(half, 10, 30), kBlack)) << Describe(RgbAt(half, 10, 30));
  EXPECT_TRUE(Near(RgbAt(half, 61, 30), kBlack)) << Describe(RgbAt(half, 61, 30));
  EXPECT_TRUE(Near(RgbAt(half, 30, 51), kBlack)) << Describe(RgbAt(half, 30, 51));
  // The text is pixel for pixel what it is at full scale, and there is some.
  int differing = 0, lit = 0;
  for (int y = 130; y < 180; ++y)
    for (int x = 0; x < 200; ++x) {
      differing += RgbAt(half, x, y) != RgbAt(full, x, y);
      lit += RgbAt(half, x, y)[0] > 128;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(lit, 50) << "no text drawn";
}

struct ScaleCase {
  const char* name;
  float scale;
};

class RenderScaleSceneTest : public RenderScaleTest, public ::testing::WithParamInterface<ScaleCase> {};

// The scene and its extra viewports land in the same place at any scale; the scale only softens
// their edges by a pixel or two.
TEST_P(RenderScaleSceneTest, SceneLandsWhereItDoesAtFullSize) {
  const PixelBuffer pixels = Frame(GetParam().scale, true);
  const Rgb white{255, 255, 255};
  EXPECT_TRUE(Near(RgbAt(pixels, kWidth / 2, kHeight / 2), white))
      << Describe(RgbAt(pixels, kWidth / 2, kHeight / 2));
  const auto [left, top] = camera_.Pixel({-1, 1, 1});
  EXPECT_TRUE(Near(RgbAt(pixels, left + 3, top + 3), white));
  EXPECT_TRUE(Near(RgbAt(pixels, left - 3, top - 3), kBlack));
  EXPECT_TRUE(Near(RgbAt(pixels, 203, 23), kGreen)) << Describe(RgbAt(pixels, 203, 23));
  EXPECT_TRUE(Near(RgbAt(pixels, 296, 96), kGreen)) << Describe(RgbAt(pixels, 296, 96));
  EXPECT_TRUE(Near(RgbAt(pixels, 196, 60), kBlack)) << Describe(RgbAt(pixels, 196, 60));
  EXPECT_TRUE(Near(RgbAt(pixels, 250, 103), kBlack)) << Describe(RgbAt(pixels, 250, 103));
}

const ScaleCase kScaleCases[] = {
    {"Full", 1.0f}, {"ThreeQuarters", 0.75f}, {"Half", 0.5f}, {"Quarter", 0.25f}};
INSTANTIATE_TEST_SUITE_P(Scales, RenderScaleSceneTest, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderScaleTest, ScaleStaysWithinItsBounds) {
  renderer_->SetRenderScale(0.0f);
  EXPECT_EQ(renderer_->RenderScale(), 0.25f);
  renderer_->SetRenderScale(3.0f);
  EXPECT_EQ(renderer_->RenderScale(), 1.0f);
  renderer_->SetRenderScale(0.5f);
  renderer_->SetRenderScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(renderer_->RenderScale(), 0.5f);
  // A frame of no size at a scale draws nothing and harms nothing.
  renderer_->BeginFrame(0, 0, Color::Black());
  renderer_->EndFrame();
  const PixelBuffer after = Frame(0.5f, true);
  EXPECT_TRUE(Near(RgbAt(after, kWidth / 2, kHeight / 2), Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace engine::render
