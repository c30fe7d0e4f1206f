// Draws the scenes: every visible Shape of the active and persistent scenes from the main camera,
// lit and fogged by the scene's lighting, then the draw hooks other modules register (highlight
// outlines in the main pass, extra viewport passes such as the minimap afterwards).
//
// The module keeps lists of the live Shapes, Cameras and SceneLightings (they add themselves when
// enabled and leave when disabled), so a frame never walks the object tree, and it reuses its
// buffers, so a steady frame allocates nothing.
//
// Mirroring: our world is left-handed (see camera.h), so the cameras' view matrices mirror the
// picture. To keep faces turned the right way for the renderer's back-face culling, every
// primitive is also mirrored across its own x = 0 plane, which leaves all the unit primitives
// unchanged in shape. Draw through DrawPrimitive / DrawPrimitiveOutline, never straight on the
// Renderer, whenever the view comes from a Camera or ViewMatrixLooking.
//
// The windowed front end attaches its renderer and calls RenderFrame once a frame, before the UI.
// Without a renderer (headless runs) RenderFrame does nothing; tests attach a NullRenderer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/shape.h"

namespace engine::render {

enum class DrawStage {
  MainPass,  // after the main camera's shapes, with its camera and viewport still set
  Overlay,   // after the main pass; a hook sets its own viewport and camera
};

// What a draw hook gets. `camera` is null (and the matrices identity) when there is no main camera.
struct FrameContext {
  Renderer& renderer;
  int width;
  int height;
  const Camera* camera;
  Mat4 view;
  Mat4 projection;
  Vec3 eye;
  const LightingSettings& lighting;
};

// One primitive of the frame, as collected from a Shape.
struct DrawItem {
  MeshKind kind;
  Mat4 world;
  Color color;
  int layer;
  bool emissive = false;
};

struct SceneFrameStats {
  RenderStats renderer;  // the renderer's counts after the frame
  int shapes = 0;        // Shapes drawn in the main pass
  bool main_camera = false;
};

class SceneRenderer : public EngineModule {
 public:
  using DrawHook = std::function<void(const FrameContext&)>;

  explicit SceneRenderer(Engine& engine);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // The renderer frames go to (not owned; null detaches). It must outlive the attachment.
  void Attach(Renderer* renderer) { renderer_ = renderer; }
  Renderer* renderer() const { return renderer_; }

  // Draws one frame of width x height pixels. Call after the engine's frame step, before the UI.
  void RenderFrame(int width, int height);
  const SceneFrameStats& last_stats() const { return last_stats_; }

  // The live camera with the highest depth; null when there is none.
  Camera* MainCamera() const;
  // The first live SceneLighting's settings, or the defaults.
  const LightingSettings& Lighting() const;
  // Scales the sky, the sun, the ambient light and the frame's lights (a display brightness the
  // player calibrates; emissive primitives keep their colour). Clamped to 0.25..2, 1 by default.
  void SetBrightness(float brightness);
  float brightness() const { return brightness_; }

  // Hooks run in the order they were added within their stage. The returned id removes one; a
  // hook may be removed while hooks run (it is skipped from then on).
  int AddDrawHook(DrawStage stage, DrawHook hook);
  void RemoveDrawHook(int id);

  // The shapes collected for the current frame (valid inside draw hooks).
  const std::vector<DrawItem>& frame_items() const { return items_; }
  // Draws the frame's shapes whose object layer is in `layer_mask` (bit n for layer n).
  void DrawItems(Renderer& renderer, uint32_t layer_mask = 0xFFFFFFFFu) const;
  // Only the items whose bounding sphere reaches into the view of `view_projection` (the
  // others would cost the rasteriser vertex work for nothing). Returns how many were drawn.
  int DrawVisibleItems(Renderer& renderer, const Mat4& view_projection,
                       uint32_t layer_mask = 0xFFFFFFFFu) const;
  // Bits of the frame's lights whose reach meets the sphere at `centre`.
  unsigned LightsReaching(Vec3 centre, float radius) const;
  // Number of live Shapes, drawn or not.
  int live_shape_count() const { return static_cast<int>(shapes_.size()); }

  // A primitive seen through a Camera's view (applies the mirroring described above).
  static void DrawPrimitive(Renderer& renderer, MeshKind kind, const Mat4& world, Color color,
                            bool emissive = false);
  static void DrawPrimitiveOutline(Renderer& renderer, MeshKind kind, const Mat4& world, Color color,
                                   float width);

  // ---- used by the components as they become live or stop being live
  void AddShape(Shape* shape);
  void RemoveShape(Shape* shape);
  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);
  void AddLighting(SceneLighting* lighting);
  void RemoveLighting(SceneLighting* lighting);
  void AddLight(Light* light);
  void RemoveLight(Light* light);

  // The frame's lights: the live ones nearest `eye` (at most kMaxFrameLights), nearest first.
  // A light counts by the distance from the eye to the edge of its range.
  const std::vector<FrameLight>& PickLights(Vec3 eye);
  int live_light_count() const { return static_cast<int>(lights_.size()); }

 private:
  float brightness_ = 1;
  struct Hook {
    int id;
    DrawStage stage;
    DrawHook fn;
    bool removed;
  };
  void CollectItems();
  void RunHooks(DrawStage stage, const FrameContext& context);

  Renderer* renderer_ = nullptr;
  std::vector<Shape*> shapes_;
  std::vector<Camera*> cameras_;
  std::vector<SceneLighting*> lightings_;
  std::vector<Light*> lights_;
  std::vector<std::pair<float, Light*>> light_order_;
  std::vector<FrameLight> frame_lights_;
  std::vector<DrawItem> items_;
  std::vector<Hook> hooks_;
  int next_hook_id_ = 1;
  int running_hooks_ = 0;
  bool hooks_dirty_ = false;
  LightingSettings default_lighting_;
  SceneFrameStats last_stats_;
};

// The running engine's scene renderer (created on first use, with no renderer attached).
SceneRenderer& GetSceneRenderer();

}  // namespace engine::render
