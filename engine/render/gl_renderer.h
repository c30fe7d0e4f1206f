// The OpenGL renderer: flat-shaded low-poly primitives, one directional light plus ambient, distance
// fog toward the sky, instanced per primitive kind so a few thousand primitives stay cheap on a
// software rasteriser. Uses only what OpenGL ES 3.0 also has.
//
// Needs a current OpenGL 3.3 core context (a Window) for its whole life: create it after the window
// opens and destroy it before the window closes.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/render/renderer.h"

namespace engine::render {

class GlRenderer final : public Renderer {
 public:
  // Compiles the shaders and uploads the meshes. Null (with the reason logged) when that fails.
  static std::unique_ptr<GlRenderer> Create();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void BeginFrame(int width, int height, Color sky) override;
  void SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) override;
  void SetLight(Vec3 direction, Color color, float ambient) override;
  void SetFog(float start, float end) override;
  void Draw(MeshKind kind, const Mat4& world, Color color) override;
  void DrawEmissive(MeshKind kind, const Mat4& world, Color color) override;
  void SetLights(const FrameLight* lights, int count) override;
  void SetLightMask(unsigned mask) override { light_mask_ = static_cast<float>(mask & 0xFFu); }
  void DrawOutline(MeshKind kind, const Mat4& world, Color color, float width) override;
  void SetViewport(int x, int y, int width, int height) override;
  void ClearViewport(Color color) override;
  void EndFrame() override;
  bool ReadPixels(PixelBuffer* out) override;
  void SetRenderScale(float scale) override;
  float RenderScale() const override { return render_scale_; }
  void Finish() override;
  RenderStats Stats() const override { return stats_; }

 private:
  struct Gpu;
  // What one instance sends to the GPU: world matrix, colour, and extra values (x: outline width).
  struct Instance {
    float world[16];
    float color[4];
    float params[4];
  };
  struct Blended {
    MeshKind kind;
    float distance_sq;
    Instance instance;
  };
  // A stretch of the upload the same program and lights draw.
  struct Run {
    int kind;
    int first;
    int count;
    unsigned lights;
  };
  struct Sorted {
    unsigned lights;
    float distance_sq;
    int index;
  };
  // The lights (bits of the frame's light slots) an instance asked for.
  static unsigned LightsOf(const Instance& i) { return static_cast<unsigned>(i.params[2]) & 0xFFu; }

  GlRenderer();
  bool Init();
  void Flush();
  // Binds the program for these lights (those live this frame) and gives it this flush's values;
  // the sunlit program stands in for one that cannot be made; false when none can.
  bool UseMeshProgram(unsigned lights);
  void DrawRun(MeshKind kind, int first_instance, int count, bool rim);
  // Gets one more light mix's program compiled ahead of its first use (see the definition).
  void WarmUp();
  static Instance MakeInstance(const Mat4& world, Color color, float param, float emissive = 0,
                               float light_mask = 255);
  void DrawInstance(MeshKind kind, const Mat4& world, Color color, float emissive);
  bool Accepting();
  // Frame pixels to pixels of the target the scene draws into (the offscreen buffer when scaled).
  int TargetX(int x) const;
  int TargetY(int y) const;
  bool PrepareOffscreen(int width, int height);

  std::unique_ptr<Gpu> gpu_;
  bool in_frame_ = false;
  bool warned_outside_frame_ = false;
  int frame_width_ = 0;
  int frame_height_ = 0;
  int viewport_width_ = 0;
  int viewport_height_ = 0;
  Color sky_;
  Mat4 view_projection_;
  Vec3 eye_;
  Vec3 light_direction_ = Vec3{-0.35f, -1.0f, -0.55f}.Normalized();
  Color light_color_ = Color::White();
  float ambient_ = 0.35f;
  float fog_start_ = 0;
  float fog_end_ = 0;
  FrameLight lights_[kMaxFrameLights];
  unsigned live_lights_ = 0;  // slots of lights_ that hold a usable light
  unsigned spot_lights_ = 0;  // slots of lights_ that hold a spot light
  unsigned current_program_ = 0;
  float light_mask_ = 255;
  RenderStats stats_;
  float render_scale_ = 1;
  bool offscreen_ = false;  // this frame draws into the scaled buffer
  int target_width_ = 0;    // the size of what this frame draws into
  int target_height_ = 0;

  std::vector<Instance> opaque_[kMeshKindCount];
  std::vector<Instance> outlines_[kMeshKindCount];
  std::vector<Blended> blended_;
  std::vector<Instance> upload_;
  std::vector<Sorted> order_;  // while sorting a kind
  std::vector<Run> runs_;
};

}  // namespace engine::render
