// Helpers shared by the render tests: whether a display is there, a test window and a fixture
// with a renderer in it, pixel checks.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace engine::render::testing {

inline bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Under AddressSanitizer, keeps SDL's video subsystem, and with it the X display, the GLX vendor
// library and Mesa's driver, open until the program exits. Closing the display unloads those
// libraries, and the leak check at exit then reports their leftover allocations with stacks it can
// neither name nor suppress. Call before opening a window.
inline void KeepVideoOpenUntilExit() {
#if defined(__SANITIZE_ADDRESS__)
  static const bool kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  (void)kept;
#endif
}

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;

inline WindowOptions TestWindowOptions() {
  WindowOptions options;
  options.title = "render test";
  options.width = kWidth;
  options.height = kHeight;
  options.resizable = false;
  options.vsync = false;
  return options;
}

using Rgb = std::array<int, 3>;

inline Rgb ToRgb(Color c) {
  auto channel = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

inline Rgb RgbAt(const PixelBuffer& pixels, int x, int y) {
  auto p = pixels.At(x, y);
  return {p[0], p[1], p[2]};
}

// True when every channel is within `tolerance` of the expected value.
inline bool Near(Rgb actual, Rgb expected, int tolerance = 3) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(actual[i] - expected[i]) > tolerance) return false;
  }
  return true;
}

inline std::string Describe(Rgb c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

// A camera 5 m in front of the origin on +z, looking at it.
struct TestCamera {
  Vec3 eye{0, 0, 5};
  Mat4 view = Mat4::LookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
  Mat4 projection = Mat4::Perspective(60 * kDegToRad, static_cast<float>(kWidth) / kHeight, 0.1f, 100.0f);

  // The pixel (origin top-left) a world point lands on.
  std::array<int, 2> Pixel(Vec3 world) const {
    Mat4 m = projection * view;
    float clip[4];
    for (int row = 0; row < 4; ++row) {
      clip[row] = m.m[row] * world.x + m.m[4 + row] * world.y + m.m[8 + row] * world.z + m.m[12 + row];
    }
    float x = (clip[0] / clip[3] * 0.5f + 0.5f) * kWidth;
    float y = (0.5f - clip[1] / clip[3] * 0.5f) * kHeight;
    return {static_cast<int>(x), static_cast<int>(y)};
  }
};

// A test window with an OpenGL renderer in it, skipped without a display: the start of the tests
// that look at pixels. A fixture that adds to SetUp calls this one first and stops when it skipped
// or failed.
class WindowedRendererTest : public ::testing::Test {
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
  bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

  Window window_;
  std::unique_ptr<GlRenderer> renderer_;
  TestCamera camera_;
};

}  // namespace engine::render::testing
