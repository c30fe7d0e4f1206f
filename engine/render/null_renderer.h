// A renderer that draws nothing: the headless program's renderer, and a counter for tests that
// check what a frame asked to draw.
#pragma once

#include "engine/render/renderer.h"

namespace engine::render {

class NullRenderer final : public Renderer {
 public:
  void BeginFrame(int width, int height, Color sky) override;
  void SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) override;
  void SetLight(Vec3 direction, Color color, float ambient) override;
  void SetFog(float start, float end) override;
  void Draw(MeshKind kind, const Mat4& world, Color color) override;
  void DrawOutline(MeshKind kind, const Mat4& world, Color color, float width) override;
  void SetViewport(int x, int y, int width, int height) override;
  void ClearViewport(Color color) override;
  void EndFrame() override;
  // Always false: there are no pixels.
  bool ReadPixels(PixelBuffer* out) override;
  RenderStats Stats() const override { return stats_; }

  // Frames begun since construction.
  int Frames() const { return frames_; }

 private:
  bool in_frame_ = false;
  bool warned_outside_frame_ = false;
  int frames_ = 0;
  RenderStats stats_;
};

}  // namespace engine::render
