// NullRenderer: counts what a frame asks for and draws nothing.
#include "engine/render/null_renderer.h"

#include "engine/core/log.h"

namespace engine::render {

// Tallies a frame's requests in stats_, which BeginFrame resets and which stays readable after
// EndFrame. The in_frame_ flag gates Draw, DrawOutline and SetViewport, so calls between frames
// leave the counts alone.
void NullRenderer::BeginFrame(int, int, Color) {
  in_frame_ = true;
  ++frames_;
  stats_ = RenderStats{};
  stats_.passes = 1;
}

void NullRenderer::SetCamera(const Mat4&, const Mat4&, Vec3) {}
void NullRenderer::SetLight(Vec3, Color, float) {}
void NullRenderer::SetFog(float, float) {}

void NullRenderer::Draw(MeshKind kind, const Mat4&, Color) {
  if (!in_frame_) {
    if (!warned_outside_frame_) LogWarning("Renderer: Draw outside BeginFrame/EndFrame is ignored");
    warned_outside_frame_ = true;
    return;
  }
  ++stats_.primitives;
  // The kind indexes an array of kMeshKindCount slots, so adding a MeshKind means raising that
  // constant too.
  ++stats_.by_kind[static_cast<int>(kind)];
}

void NullRenderer::DrawOutline(MeshKind, const Mat4&, Color, float) {
  if (in_frame_) ++stats_.outlines;
}

void NullRenderer::SetViewport(int, int, int, int) {
  if (in_frame_) ++stats_.passes;
}

void NullRenderer::ClearViewport(Color) {}

void NullRenderer::EndFrame() { in_frame_ = false; }

bool NullRenderer::ReadPixels(PixelBuffer* out) {
  if (out) *out = PixelBuffer{};
  return false;
}

}  // namespace engine::render
