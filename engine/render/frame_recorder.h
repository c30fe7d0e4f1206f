// A renderer that keeps a frame instead of drawing it: every call from BeginFrame to EndFrame is
// written down with its values, and Replay hands them, in order, to the renderer that draws. A
// frame written down exactly as the one last replayed (SameAsReplayed) would draw the same
// picture, so the window front end can keep the picture it shows and leave the rasteriser idle.
//
// Render scale, Finish and the pixels go straight to the drawing renderer; the render scale is
// also part of each written frame, so a change of scale is a change of frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/renderer.h"

namespace engine::render {

class FrameRecorder final : public Renderer {
 public:
  // `target` draws the replayed frames; it must outlive the recorder.
  explicit FrameRecorder(Renderer& target) : target_(target) {}

  void BeginFrame(int width, int height, Color sky) override;
  void SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) override;
  void SetLight(Vec3 direction, Color color, float ambient) override;
  void SetFog(float start, float end) override;
  void Draw(MeshKind kind, const Mat4& world, Color color) override;
  void DrawEmissive(MeshKind kind, const Mat4& world, Color color) override;
  void SetLights(const FrameLight* lights, int count) override;
  void SetLightMask(unsigned mask) override;
  void DrawOutline(MeshKind kind, const Mat4& world, Color color, float width) override;
  void SetViewport(int x, int y, int width, int height) override;
  void ClearViewport(Color color) override;
  void EndFrame() override;
  void SetRenderScale(float scale) override { target_.SetRenderScale(scale); }
  float RenderScale() const override { return target_.RenderScale(); }
  void Finish() override { target_.Finish(); }
  bool ReadPixels(PixelBuffer* out) override { return target_.ReadPixels(out); }
  // The written frame's counts; `batches` is the drawing renderer's, of the frame last replayed.
  RenderStats Stats() const override;

  // True when a whole frame has been written since the last BeginFrame and it is the same,
  // value for value, as the frame last replayed.
  bool SameAsReplayed() const { return complete_ && has_replayed_ && words_ == replayed_; }
  // Draws the written frame on the target (the calls in their order) and keeps it as the one
  // the next frames are compared with.
  void Replay();
  // The next frame counts as changed, whatever it holds (the shown picture was lost).
  void Forget() { has_replayed_ = false; }

 private:
  enum class Op : std::uint32_t;
  void Put(Op op);
  void Put(const float* values, int count);
  void PutInt(std::int32_t value);
  void PutMat(const Mat4& m) { Put(m.m, 16); }
  void PutColor(Color c);
  void PutVec(Vec3 v);
  bool Counted(MeshKind kind);

  Renderer& target_;
  std::vector<std::uint32_t> words_;     // the frame being written
  std::vector<std::uint32_t> replayed_;  // the frame last replayed
  bool in_frame_ = false;
  bool complete_ = false;
  bool has_replayed_ = false;
  RenderStats stats_;
};

}  // namespace engine::render
