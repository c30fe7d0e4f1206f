// The window front end rests on a still screen (skipped without a display; CI runs it under Xvfb):
// a frame that would draw what is already shown is not drawn, a change of the 3D scene or of the
// UI is drawn at once, a hidden window draws nothing while the game steps on, and a screenshot
// of a resting screen still holds the current picture.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/frontend.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/ui/graphic.h"
#include "tests/support/game_fixture.h"

namespace {

class WindowRest : public GameFixture {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (the CI runs this under xvfb-run)";
    frontend_ = app::MakeWindowFrontend();
    ASSERT_NE(frontend_, nullptr);
    app::Options options;
    options.width = 320;
    options.height = 180;
    std::string error;
    ASSERT_TRUE(frontend_->Open(engine, options, &error)) << error;
    Load("RestTiny");
    Run(3);  // the first frames start the scene and draw it
  }
  void TearDown() override { frontend_.reset(); }

  // Player frames: events, then a step of the engine, which draws.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(frontend_->BeginFrame());
      engine.Step(frontend_->FrameDelta());
    }
  }
  // Frames shown over `frames` more frames.
  long ShownOver(int frames) {
    const long before = frontend_->FramesShown();
    Run(frames);
    return frontend_->FramesShown() - before;
  }
  // Whether the window rests through 10 frames. The tests share one X display, and another
  // test's window closing over this one uncovers it, which rightly costs a frame; so a few
  // tries, one of which must draw nothing.
  bool Rests() {
    for (int attempt = 0; attempt < 5; ++attempt)
      if (ShownOver(10) == 0) return true;
    return false;
  }
  // A screenshot through the front end, read back from its file.
  engine::render::PixelBuffer Shot() {
    const std::string path = data_dir + "/shot.png";
    std::string error;
    EXPECT_TRUE(frontend_->Screenshot(path, &error)) << error;
    engine::render::PixelBuffer pixels;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &pixels.width, &pixels.height, &channels, 4);
    if (!data) return {};
    pixels.rgba.assign(data, data + static_cast<size_t>(pixels.width) * pixels.height * 4);
    stbi_image_free(data);
    return pixels;
  }

  std::unique_ptr<app::Frontend> frontend_;  // goes before the engine it hooks into
};

TEST_F(WindowRest, AStillScreenRestsAndEachChangeIsDrawnOnce) {
  EXPECT_GE(frontend_->FramesShown(), 1);
  EXPECT_TRUE(Rests());
  struct Change {
    const char* what;
    void (*apply)(engine::Engine&);
  };
  const Change changes[] = {
      {"the box moves",
       [](engine::Engine& e) {
         e.Find("/Box")->transform.SetPosition({0.5f, 0, 0});
       }},
      {"the label's text",
       [](engine::Engine& e) {
         e.Find("/Canvas/Label")->GetComponent<engine::ui::TextLabel>()->SetText("moved");
       }},
      {"the box's colour",
       [](engine::Engine& e) {
         e.Find("/Box")->GetComponent<engine::render::Shape>()->color = {0.1f, 0.9f, 0.2f, 1};
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply(engine);
    EXPECT_GE(ShownOver(1), 1);
    EXPECT_TRUE(Rests());
  }
}

TEST_F(WindowRest, AHiddenWindowDrawsNothingWhileTheGameStepsOn) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_HideWindow(window);
  const uint64_t frames = engine.time().frame_count;
  engine.Find("/Box")->transform.SetPosition({1, 0, 0});
  EXPECT_EQ(ShownOver(10), 0);
  EXPECT_EQ(engine.time().frame_count, frames + 10);
  SDL_ShowWindow(window);
  EXPECT_GE(ShownOver(2), 1);
  EXPECT_TRUE(Rests());
}

TEST_F(WindowRest, AScreenshotOfARestingScreenHoldsTheCurrentPicture) {
  const engine::render::PixelBuffer before = Shot();
  ASSERT_GT(before.width, 0);
  Run(10);
  const engine::render::PixelBuffer rested = Shot();
  EXPECT_EQ(rested.rgba, before.rgba) << "a screenshot of an unchanged frame";
  engine.Find("/Box")->GetComponent<engine::render::Shape>()->color = {0.1f, 0.9f, 0.2f, 1};
  Run(1);
  const engine::render::PixelBuffer changed = Shot();
  EXPECT_NE(changed.rgba, before.rgba);
  const auto centre = changed.At(changed.width / 2, changed.height / 2);
  EXPECT_GT(centre[1], centre[0]) << "the box shows its new green";
}

}  // namespace
