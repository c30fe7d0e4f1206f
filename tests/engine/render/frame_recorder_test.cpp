// The frame recorder: a frame is the same as the one last replayed only when every call and value
// is; a replayed frame draws exactly the pixels the renderer draws when called directly (the
// pixel cases are skipped without a display; CI runs them under Xvfb).
#include "engine/render/frame_recorder.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/null_renderer.h"
#include "render_test_support.h"

namespace engine::render {
namespace {

using namespace engine::render::testing;

// A frame with something of every call: lights and a mask, fog, a blended and a glowing
// primitive, an outline, and a viewport pass with its own background.
void Scene(Renderer& r, float box_x = 0, bool extra = false) {
  TestCamera camera;
  r.BeginFrame(kWidth, kHeight, {0.2f, 0.3f, 0.5f, 1});
  r.SetCamera(camera.view, camera.projection, camera.eye);
  r.SetLight({-0.3f, -1, -0.5f}, Color::White(), 0.3f);
  r.SetFog(4, 30);
  FrameLight lamp;
  lamp.position = {1, 1, 2};
  lamp.color = {1, 0.6f, 0.2f, 1};
  lamp.range = 6;
  r.SetLights(&lamp, 1);
  r.SetLightMask(1);
  r.Draw(MeshKind::Box, Mat4::Translation({box_x, 0, 0}), {0.8f, 0.2f, 0.2f, 1});
  r.SetLightMask(0);
  r.Draw(MeshKind::Sphere, Mat4::Translation({1.5f, 0, 0}), {0.2f, 0.8f, 0.2f, 0.5f});
  r.DrawEmissive(MeshKind::Quad, Mat4::Translation({-1.5f, 0.5f, 0}), {1, 1, 0.6f, 1});
  r.DrawOutline(MeshKind::Box, Mat4::Translation({box_x, 0, 0}), {1, 1, 1, 1}, 3);
  r.SetViewport(10, 10, 80, 60);
  r.ClearViewport({0, 0, 0.3f, 1});
  r.SetCamera(camera.view, camera.projection, camera.eye);
  r.SetLights(nullptr, 0);
  r.Draw(MeshKind::Cylinder, Mat4::Identity(), {0.9f, 0.9f, 0.9f, 1});
  if (extra) r.Draw(MeshKind::Capsule, Mat4::Identity(), {0.9f, 0.9f, 0.9f, 1});
  r.EndFrame();
}

TEST(FrameRecorder, AFrameIsTheSameOnlyWhenEveryCallAndValueIs) {
  NullRenderer target;
  FrameRecorder recorder(target);
  Scene(recorder);
  EXPECT_FALSE(recorder.SameAsReplayed()) << "nothing replayed yet";
  recorder.Replay();
  struct Case {
    const char* what;
    std::function<void(Renderer&)> frame;
    bool same;
  };
  const Case cases[] = {
      {"the same frame", [](Renderer& r) { Scene(r); }, true},
      {"a box moved by a hair", [](Renderer& r) { Scene(r, 1e-6f); }, false},
      {"one more primitive", [](Renderer& r) { Scene(r, 0, true); }, false},
      {"another sky",
       [](Renderer& r) {
         r.BeginFrame(kWidth, kHeight, {0.2f, 0.3f, 0.6f, 1});
         r.EndFrame();
       },
       false},
      {"a frame not ended",
       [](Renderer& r) {
         r.BeginFrame(kWidth, kHeight, {0.2f, 0.3f, 0.5f, 1});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.frame(recorder);
    EXPECT_EQ(recorder.SameAsReplayed(), c.same);
    // The comparison is always with the frame last replayed: the full scene.
    Scene(recorder);
    EXPECT_TRUE(recorder.SameAsReplayed());
  }
  recorder.Forget();
  EXPECT_FALSE(recorder.SameAsReplayed()) << "a forgotten picture";
}

TEST(FrameRecorder, CountsAsTheDrawingRendererDoes) {
  NullRenderer direct, target;
  FrameRecorder recorder(target);
  Scene(direct);
  Scene(recorder);
  const RenderStats a = direct.Stats(), b = recorder.Stats();
  EXPECT_EQ(b.primitives, a.primitives);
  EXPECT_EQ(b.outlines, a.outlines);
  EXPECT_EQ(b.passes, a.passes);
  EXPECT_EQ(b.by_kind, a.by_kind);
}

class FrameRecorderPixels : public WindowedRendererTest {};

TEST_F(FrameRecorderPixels, AReplayedFrameDrawsWhatDrawingDirectlyDraws) {
  if (!Ready()) return;
  FrameRecorder recorder(*renderer_);
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    recorder.SetRenderScale(scale);
    EXPECT_EQ(renderer_->RenderScale(), scale);
    Scene(*renderer_);
    PixelBuffer direct, replayed;
    ASSERT_TRUE(renderer_->ReadPixels(&direct));
    window_.Swap();
    Scene(recorder);
    recorder.Replay();
    ASSERT_TRUE(recorder.ReadPixels(&replayed));
    window_.Swap();
    EXPECT_EQ(replayed.rgba, direct.rgba);
  }
}

}  // namespace
}  // namespace engine::render
