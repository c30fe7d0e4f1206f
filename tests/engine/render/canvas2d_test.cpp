// The window canvas (skipped without a display; CI runs these under Xvfb): where shapes, text and
// pictures land on screen, fills, missing pictures, and text measured like the headless canvas.
#include "engine/render/canvas2d.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/render/gl_renderer.h"
#include "render_test_support.h"
#include "tests/support/temp_dir.h"

namespace engine::render {
namespace {

using namespace engine::render::testing;

// The tests paint through a GlCanvas2D bound to a real window and judge the outcome from pixels
// read back. CanvasTest prepares one known picture and the canvas, and its Frame helper runs a
// complete frame around a paint callback, so most tests only draw and then probe a few points. The
// alignment and fill suites run the same path over tables of cases. Questions that need no pixels,
// such as text sizes, picture sizes and whether a frame changed, go to the canvas directly.
const Rgb kBlack{0, 0, 0};

class CanvasTest : public WindowedRendererTest {
 protected:
  void SetUp() override {
    WindowedRendererTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns only from that function, so this one
    // checks for itself before using the window.
    if (!Ready()) return;
    folder_ = pictures_.path();
    PixelBuffer green{4, 4, {}};
    // Sixteen opaque pixels of one colour: whichever part of the picture is sampled, and however
    // it is stretched, a probe reads the same green.
    for (int i = 0; i < 16; ++i) green.rgba.insert(green.rgba.end(), {0, 255, 0, 255});
    ASSERT_TRUE(SavePng(folder_ + "/tile.png", green));
    // The 32 must stay equal to the one given to NullCanvas2D in the measuring test, which expects
    // identical sizes.
    canvas_ = GlCanvas2D::Create(window_, {folder_, 32});
    ASSERT_NE(canvas_, nullptr);
  }
  void TearDown() override {
    // The canvas was created on window_, so it goes before the base class tears down its side.
    canvas_.reset();
    WindowedRendererTest::TearDown();
  }

  // One frame: a black 3D frame, then `paint` on the canvas; returns what is on screen.
  PixelBuffer Frame(const std::function<void(Canvas2D&)>& paint) {
    // The empty 3D frame gives a known black background, which the probes outside a shape rely on.
    renderer_->BeginFrame(kWidth, kHeight, Color::Black());
    renderer_->EndFrame();
    canvas_->NewFrame();
    paint(*canvas_);
    canvas_->Render();
    PixelBuffer pixels;
    // Read before the swap, since a swap may leave the back buffer undefined. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(renderer_->ReadPixels(&pixels));
    window_.Swap();
    return pixels;
  }

  std::unique_ptr<GlCanvas2D> canvas_;
  // A folder of this test's own: ctest runs these in parallel, and a picture half written by
  // another process would read as broken.
  const test_support::TempDir pictures_{"canvas"};
  std::string folder_;
};

TEST_F(CanvasTest, ShapesLandInPixelCoordinatesFromTheTopLeft) {
  PixelBuffer pixels = Frame([](Canvas2D& c) {
    // The two points are opposite corners, not a position and a size: this covers x 10 to 60 and y
    // 20 to 50, so y = 15 is above it and x = 65 is to its right.
    c.FillRect({10, 20}, {60, 50}, Color::Red());
    // A 100 x 10 bar turned a quarter round stands upright around (200, 120).
    c.FillRectRotated({200, 120}, {100, 10}, 90, Color::Blue());
    c.PushClip({250, 150}, {300, 200});
    c.FillRect({0, 0}, {320, 240}, Color::Green());  // only the clip rectangle shows it
    c.PopClip();
  });
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
  EXPECT_TRUE(Near(RgbAt(pixels, 35, 35), red));
  EXPECT_TRUE(Near(RgbAt(pixels, 11, 21), red));
  EXPECT_TRUE(Near(RgbAt(pixels, 35, 15), kBlack)) << "above the rect";
  EXPECT_TRUE(Near(RgbAt(pixels, 65, 35), kBlack)) << "right of the rect";
  // Upright, the bar covers about x 195 to 205 and y 70 to 170, so y = 80 and y = 160 hit its
  // ends. Lying flat it would reach x = 250 and colour the probe at x = 240.
  EXPECT_TRUE(Near(RgbAt(pixels, 200, 80), blue)) << Describe(RgbAt(pixels, 200, 80));
  EXPECT_TRUE(Near(RgbAt(pixels, 200, 160), blue));
  EXPECT_TRUE(Near(RgbAt(pixels, 240, 120), kBlack)) << "the bar no longer lies flat";
  EXPECT_TRUE(Near(RgbAt(pixels, 275, 175), green));
  EXPECT_TRUE(Near(RgbAt(pixels, 245, 175), kBlack));
  EXPECT_TRUE(Near(RgbAt(pixels, 275, 205), kBlack));
}

// Sizes and places from scene data and scripts can be anything: every kind of shape drawn with
// NaN, infinite and huge values draws what it safely can, and the next frame is drawn as usual.
TEST_F(CanvasTest, AnyNumberDrawsSafelyAndTheNextFrameIsUnharmed) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Each value serves in turn as corner, radius, line width, angle, text size, fill amount and
  // colour channel. The pixels of these frames are ignored; getting through them is the check.
  for (float v : {nan, inf, -inf, FLT_MAX, -FLT_MAX, 1e30f}) {
    SCOPED_TRACE(v);
    Frame([&](Canvas2D& c) {
      c.FillRect({0, 0}, {v, v}, Color::Red(), v);
      c.FillRect({10, 10}, {60, 60}, Color{v, 1, 0, v}, 8);
      c.StrokeRect({v, 0}, {50, v}, Color::Red(), v, v);
      c.FillRectRotated({v, 10}, {v, v}, v, Color::Blue());
      c.Line({0, 0}, {v, v}, Color::Green(), v);
      c.Circle({40, 40}, v, Color::Green(), true);
      c.Circle({v, 40}, 10, Color::Green(), false, v);
      c.Text({0, 0}, {v, v}, "text at any size", v, Color::Green(), {}, true);
      c.Image("tile", {0, 0}, {v, v}, Color::Green(), {FillMethod::Radial360, v}, v);
      c.PushClip({v, v}, {v, v});
      c.FillRect({0, 0}, {10, 10}, Color::Red());
      c.PopClip();
    });
  }
  PixelBuffer pixels = Frame([](Canvas2D& c) { c.FillRect({10, 20}, {60, 50}, Color::Red()); });
  EXPECT_TRUE(Near(RgbAt(pixels, 35, 35), Rgb{255, 0, 0}));
  // Far from the only rect drawn, so anything left over from the extreme frames would show here.
  EXPECT_TRUE(Near(RgbAt(pixels, 100, 100), kBlack));
}

struct AlignCase {
  const char* name;
  TextAlign align;
};

const AlignCase kAlignCases[] = {
    {"LeftTop", {HAlign::Left, VAlign::Top}},         {"CentreMiddle", {HAlign::Centre, VAlign::Middle}},
    {"RightBottom", {HAlign::Right, VAlign::Bottom}}, {"LeftBottom", {HAlign::Left, VAlign::Bottom}},
    {"RightTop", {HAlign::Right, VAlign::Top}},
};

// CanvasTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CanvasAlignTest : public CanvasTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(CanvasAlignTest, PlacesTextInsideItsBox) {
  const Vec2 min{40, 40}, max{280, 200};
  const float size = 24;
  const TextAlign align = GetParam().align;
  const Vec2 m = canvas_->MeasureText("HHHH", size);
  PixelBuffer pixels = Frame([&](Canvas2D& c) { c.Text(min, max, "HHHH", size, Color::White(), align); });

  // Where the layout puts the text, from the measured size.
  float x0 = align.horizontal == HAlign::Left     ? min.x
             : align.horizontal == HAlign::Centre ? (min.x + max.x - m.x) / 2
                                                  : max.x - m.x;
  // y grows downwards. With a measured height of 24 in this box from 40 to 200, the top would be
  // 40, 108 or 176 for Top, Middle and Bottom.
  float y0 = align.vertical == VAlign::Top      ? min.y
             : align.vertical == VAlign::Middle ? (min.y + max.y - m.y) / 2
                                                : max.y - m.y;
  // The bounds start inside out, so the first lit pixel sets all four, and ink_right stays -1 when
  // nothing was drawn.
  int ink_left = kWidth, ink_right = -1, ink_top = kHeight, ink_bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The text is white on black, so one channel is enough; the threshold drops faint
      // antialiased edges.
      if (RgbAt(pixels, x, y)[0] < 128) continue;
      ink_left = std::min(ink_left, x);
      ink_right = std::max(ink_right, x);
      ink_top = std::min(ink_top, y);
      ink_bottom = std::max(ink_bottom, y);
    }
  }
  ASSERT_GE(ink_right, 0) << "no text drawn";
  EXPECT_GE(ink_left, x0 - 1);
  EXPECT_LE(ink_right, x0 + m.x + 1);
  EXPECT_GE(ink_top, y0 - 1);
  EXPECT_LE(ink_bottom, y0 + m.y + 1);
  EXPECT_GT(ink_right - ink_left, m.x * 0.7f) << "the ink spans most of the measured width";
  // Looser than the width check because a capital H has no descender and leaves part of the line
  // height empty.
  EXPECT_GT(ink_bottom - ink_top, m.y * 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Align, CanvasAlignTest, ::testing::ValuesIn(kAlignCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FillCase {
  const char* name;
  ImageFill fill;
  bool top_left, top_right, bottom_left, bottom_right;  // which quarters of the picture show
};

// The radial cases fix the sweep: it starts at the top and runs clockwise, so a quarter shows only
// the top right and three quarters leave out only the top left.
const FillCase kFillCases[] = {
    {"Whole", {FillMethod::Horizontal, 1}, true, true, true, true},
    {"HorizontalHalf", {FillMethod::Horizontal, 0.5f}, true, false, true, false},
    {"RadialQuarter", {FillMethod::Radial360, 0.25f}, false, true, false, false},
    {"RadialThreeQuarters", {FillMethod::Radial360, 0.75f}, false, true, true, true},
    {"Empty", {FillMethod::Radial360, 0}, false, false, false, false},
};

class CanvasFillTest : public CanvasTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(CanvasFillTest, ShowsThePartOfThePictureTheFillAsksFor) {
  const FillCase& c = GetParam();
  PixelBuffer pixels = Frame([&](Canvas2D& canvas) {
    canvas.Image("tile", {100, 60}, {220, 180}, Color::White(), c.fill);
  });
  const Rgb green{0, 255, 0};
  auto shows = [&](int x, int y) { return Near(RgbAt(pixels, x, y), green); };
  // The picture's centre is (160, 120) and each probe lies 30 pixels from it on both axes, well
  // clear of the edges where a fill stops. Hidden quarters are checked as well as shown ones.
  EXPECT_EQ(shows(130, 90), c.top_left);
  EXPECT_EQ(shows(190, 90), c.top_right);
  EXPECT_EQ(shows(130, 150), c.bottom_left);
  EXPECT_EQ(shows(190, 150), c.bottom_right);
  EXPECT_TRUE(Near(RgbAt(pixels, 90, 120), kBlack));
}

INSTANTIATE_TEST_SUITE_P(Fill, CanvasFillTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, MissingPictureDrawsItsTintAndWarnsOnce) {
  LogCapture log;
  const Color tint{1, 0, 1, 1};
  PixelBuffer pixels;
  for (int frame = 0; frame < 2; ++frame) {
    pixels = Frame([&](Canvas2D& c) {
      c.Image("no_such_picture", {10, 10}, {60, 60}, tint);
      c.Image("no_such_picture", {70, 10}, {120, 60}, tint);
    });
  }
  EXPECT_TRUE(Near(RgbAt(pixels, 35, 35), {255, 0, 255}));
  EXPECT_TRUE(Near(RgbAt(pixels, 95, 35), {255, 0, 255}));
  // Four draws over two frames, yet one message: the warning must not repeat within a frame or on
  // the next.
  EXPECT_EQ(log.Count("no_such_picture"), 1);
  Vec2 size;
  EXPECT_FALSE(canvas_->ImageSize("no_such_picture", &size));
  ASSERT_TRUE(canvas_->ImageSize("tile", &size));
  EXPECT_EQ(size, (Vec2{4, 4}));
}

// What the window front end asks before it draws: would this frame draw what was last drawn?
TEST_F(CanvasTest, AFrameIsTheSameAsTheShownOneOnlyWhenItDrawsTheSame) {
  auto paint = [](Canvas2D& c, Vec2 at, const char* text, const char* picture) {
    c.FillRect(at, at + Vec2{40, 30}, {0.2f, 0.4f, 0.9f, 1}, 4);
    c.Text({10, 100}, {300, 140}, text, 20, Color::White());
    c.Image(picture, {200, 10}, {240, 50}, Color::White());
  };
  // Asks between EndDrawing and Render, while the new drawing is complete but the previous one is
  // still the shown one. Every call then shows its own frame, which becomes the baseline for the
  // next, so the order of the expectations below matters.
  auto same_after = [&](Vec2 at, const char* text, const char* picture) {
    canvas_->NewFrame();
    paint(*canvas_, at, text, picture);
    canvas_->EndDrawing();
    const bool same = canvas_->SameAsShown();
    canvas_->Render();
    window_.Swap();
    return same;
  };
  EXPECT_FALSE(same_after({10, 10}, "Coins: 500", "tile")) << "nothing shown yet";
  EXPECT_TRUE(same_after({10, 10}, "Coins: 500", "tile"));
  EXPECT_FALSE(same_after({10.5f, 10}, "Coins: 500", "tile")) << "moved by half a pixel";
  EXPECT_FALSE(same_after({10.5f, 10}, "Coins: 501", "tile")) << "another text";
  EXPECT_FALSE(same_after({10.5f, 10}, "Coins: 501", "no_such_picture")) << "another picture";
  // A frame containing a missing picture must also compare equal to itself when repeated.
  EXPECT_TRUE(same_after({10.5f, 10}, "Coins: 501", "no_such_picture"));
}

TEST_F(CanvasTest, MeasuresTextLikeTheHeadlessCanvas) {
  NullCanvas2D headless({kWidth, kHeight}, 32);
  for (const char* text : {"Coins: 500", "The quick brown fox jumps over the lazy dog", "one\ntwo"}) {
    for (float wrap : {0.0f, 120.0f}) {
      // Compared exactly, with no tolerance, so layout worked out without a window matches what is
      // drawn in one.
      EXPECT_EQ(canvas_->MeasureText(text, 18, wrap), headless.MeasureText(text, 18, wrap))
          << text << " " << wrap;
    }
  }
  EXPECT_EQ(canvas_->Size(), (Vec2{kWidth, kHeight}));
}

}  // namespace
}  // namespace engine::render
