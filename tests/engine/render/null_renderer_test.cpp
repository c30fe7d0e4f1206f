// The headless renderer and canvas: what a frame asked for, and text measured without a window.
#include "engine/render/null_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/canvas2d.h"

namespace engine::render {
namespace {

TEST(NullRendererTest, CountsEachFrameAndIgnoresDrawsOutsideOne) {
  NullRenderer renderer;
  LogCapture log;
  renderer.Draw(MeshKind::Box, Mat4::Identity(), Color::White());  // before any frame

  renderer.BeginFrame(640, 480, Color::Blue());
  for (int i = 0; i < 3; ++i) renderer.Draw(MeshKind::Box, Mat4::Identity(), Color::White());
  renderer.Draw(MeshKind::Sphere, Mat4::Identity(), Color::Red());
  renderer.DrawOutline(MeshKind::Box, Mat4::Identity(), Color::Red(), 3);
  renderer.SetViewport(0, 0, 100, 100);
  renderer.Draw(MeshKind::Plane, Mat4::Identity(), Color::Green());
  renderer.EndFrame();

  RenderStats stats = renderer.Stats();
  EXPECT_EQ(stats.primitives, 5);
  EXPECT_EQ(stats.by_kind[static_cast<int>(MeshKind::Box)], 3);
  EXPECT_EQ(stats.by_kind[static_cast<int>(MeshKind::Sphere)], 1);
  EXPECT_EQ(stats.by_kind[static_cast<int>(MeshKind::Plane)], 1);
  EXPECT_EQ(stats.outlines, 1);
  EXPECT_EQ(stats.passes, 2);
  EXPECT_EQ(stats.batches, 0);

  renderer.Draw(MeshKind::Box, Mat4::Identity(), Color::White());  // after EndFrame
  EXPECT_EQ(renderer.Stats().primitives, 5);
  EXPECT_EQ(log.Count("outside BeginFrame/EndFrame"), 1) << "warned once, not per call";

  renderer.BeginFrame(640, 480, Color::Blue());
  EXPECT_EQ(renderer.Stats().primitives, 0) << "a new frame starts from zero";
  EXPECT_EQ(renderer.Stats().passes, 1);
  renderer.EndFrame();
  EXPECT_EQ(renderer.Frames(), 2);
}

TEST(NullRendererTest, HasNoPixelsForScreenshots) {
  NullRenderer renderer;
  renderer.BeginFrame(64, 64, Color::Blue());
  renderer.EndFrame();
  PixelBuffer pixels;
  pixels.width = 3;
  EXPECT_FALSE(renderer.ReadPixels(&pixels));
  EXPECT_EQ(pixels.width, 0);
  LogCapture log;
  EXPECT_FALSE(renderer.SavePng(::testing::TempDir() + "/null.png"));
  EXPECT_TRUE(log.Contains("Screenshot", LogLevel::Error));
}

TEST(TextLayoutTest, MeasuresLinesWordsAndSizes) {
  NullCanvas2D canvas;
  const float size = 20;
  Vec2 one = canvas.MeasureText("alpha beta", size);
  ASSERT_GT(one.x, 0);
  EXPECT_FLOAT_EQ(one.y, size);
  EXPECT_NEAR(canvas.MeasureText("alpha beta", 2 * size).x, 2 * one.x, 0.01f * one.x) << "scales with size";
  EXPECT_EQ(canvas.MeasureText("", size), (Vec2{0, 0}));

  // Wrapping after "alpha beta": two lines, the first as wide as "alpha beta" alone.
  Vec2 wrapped = canvas.MeasureText("alpha beta gamma", size, one.x + 1);
  EXPECT_FLOAT_EQ(wrapped.y, 2 * size);
  EXPECT_FLOAT_EQ(wrapped.x, std::max(one.x, canvas.MeasureText("gamma", size).x));
  // A wide box does not wrap; '\n' always breaks.
  EXPECT_FLOAT_EQ(canvas.MeasureText("alpha beta gamma", size, 10000).y, size);
  EXPECT_FLOAT_EQ(canvas.MeasureText("alpha\nbeta\n\ngamma", size).y, 4 * size);
  // A box narrower than a letter still lays out, one letter a line.
  EXPECT_FLOAT_EQ(canvas.MeasureText("abc", size, 1).y, 3 * size);
}

}  // namespace
}  // namespace engine::render
