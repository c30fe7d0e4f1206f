// The scene renderer: live component lists, the frame's draw list, the main pass and the hooks.
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/scene_object.h"

namespace engine::render {
namespace {

// Mirrors a primitive across its own x = 0 plane (see the top of scene_renderer.h).
const Mat4 kMirrorX = Mat4::Scaling({-1, 1, 1});

template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveKeepingOrder(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

SceneRenderer::SceneRenderer(Engine&) {
  shapes_.reserve(256);
  items_.reserve(256);
}

SceneRenderer::~SceneRenderer() {
  // Components still listed (possible only if the module goes before the scenes) forget us.
  for (Shape* s : shapes_) {
    s->registered_with_ = nullptr;
    s->registry_index_ = -1;
  }
  for (Camera* c : cameras_) c->registered_with_ = nullptr;
  for (SceneLighting* l : lightings_) l->registered_with_ = nullptr;
  for (Light* l : lights_) l->registered_with_ = nullptr;
}

void SceneRenderer::AddShape(Shape* shape) {
  if (!shape || shape->registered_with_ == this) return;
  if (shape->registered_with_) shape->registered_with_->RemoveShape(shape);
  shape->registered_with_ = this;
  shape->registry_index_ = static_cast<int>(shapes_.size());
  shapes_.push_back(shape);
}

void SceneRenderer::RemoveShape(Shape* shape) {
  if (!shape || shape->registered_with_ != this) return;
  const int index = shape->registry_index_;
  if (index >= 0 && index < static_cast<int>(shapes_.size()) && shapes_[index] == shape) {
    Shape* last = shapes_.back();
    shapes_[index] = last;
    last->registry_index_ = index;
    shapes_.pop_back();
  }
  shape->registered_with_ = nullptr;
  shape->registry_index_ = -1;
}

void SceneRenderer::AddCamera(Camera* camera) {
  if (!camera) return;
  camera->registered_with_ = this;
  AddUnique(cameras_, camera);
}

void SceneRenderer::RemoveCamera(Camera* camera) {
  if (!camera || camera->registered_with_ != this) return;
  RemoveKeepingOrder(cameras_, camera);
  camera->registered_with_ = nullptr;
}

void SceneRenderer::AddLighting(SceneLighting* lighting) {
  if (!lighting) return;
  lighting->registered_with_ = this;
  AddUnique(lightings_, lighting);
}

void SceneRenderer::RemoveLighting(SceneLighting* lighting) {
  if (!lighting || lighting->registered_with_ != this) return;
  RemoveKeepingOrder(lightings_, lighting);
  lighting->registered_with_ = nullptr;
}

void SceneRenderer::AddLight(Light* light) {
  if (!light) return;
  light->registered_with_ = this;
  AddUnique(lights_, light);
}

void SceneRenderer::RemoveLight(Light* light) {
  if (!light || light->registered_with_ != this) return;
  RemoveKeepingOrder(lights_, light);
  light->registered_with_ = nullptr;
}

namespace {

// Two lights of the same kind, cone, direction and range close beside each other (a car's pair of
// headlights) light the scene from a little way off as one light of both colours between them
// would, so they are drawn as that one: each light costs every pixel it reaches.
void MergeTwinLights(std::vector<FrameLight>& lights) {
  constexpr float kTwinGap = 1.5f;  // metres between them, at most
  for (size_t i = 0; i < lights.size(); ++i) {
    for (size_t j = i + 1; j < lights.size();) {
      FrameLight& a = lights[i];
      const FrameLight& b = lights[j];
      const bool twins = std::abs(a.cos_half_angle - b.cos_half_angle) < 1e-3f &&
                         std::abs(a.range - b.range) <= 0.01f * a.range &&
                         Dot(a.direction.Normalized(), b.direction.Normalized()) > 0.999f &&
                         (a.position - b.position).Length() <= std::min(kTwinGap, 0.1f * a.range);
      if (!twins) {
        ++j;
        continue;
      }
      a.position = (a.position + b.position) * 0.5f;
      a.color = {a.color.r + b.color.r, a.color.g + b.color.g, a.color.b + b.color.b, 1};
      lights.erase(lights.begin() + static_cast<std::ptrdiff_t>(j));
    }
  }
}

}  // namespace

const std::vector<FrameLight>& SceneRenderer::PickLights(Vec3 eye) {
  light_order_.clear();
  for (Light* l : lights_) {
    if (!l->Lights()) continue;
    const float gap = (l->WorldPosition() - eye).Length() - l->range;
    if (std::isfinite(gap)) light_order_.push_back({gap, l});
  }
  const auto keep = std::min<size_t>(light_order_.size(), kMaxFrameLights);
  std::partial_sort(light_order_.begin(), light_order_.begin() + static_cast<std::ptrdiff_t>(keep),
                    light_order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  frame_lights_.clear();
  for (size_t i = 0; i < keep; ++i) {
    const Light& l = *light_order_[i].second;
    FrameLight f;
    f.position = l.WorldPosition();
    f.direction = l.WorldDirection();
    const float k = l.intensity;
    f.color = {l.color.r * k, l.color.g * k, l.color.b * k, 1};
    f.range = l.range;
    const float angle = std::isfinite(l.spotAngle) ? std::clamp(l.spotAngle, 1.0f, 179.0f) : 50.0f;
    const float half = angle * 0.5f * kDegToRad;
    f.cos_half_angle = l.kind == LightKind::Spot ? std::cos(half) : -1.0f;
    frame_lights_.push_back(f);
  }
  MergeTwinLights(frame_lights_);
  return frame_lights_;
}

Camera* SceneRenderer::MainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_) {
    if (!c->IsActiveAndEnabled()) continue;
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

const LightingSettings& SceneRenderer::Lighting() const {
  for (SceneLighting* l : lightings_)
    if (l->IsActiveAndEnabled()) return l->settings;
  return default_lighting_;
}

int SceneRenderer::AddDrawHook(DrawStage stage, DrawHook hook) {
  hooks_.push_back({next_hook_id_, stage, std::move(hook), false});
  return next_hook_id_++;
}

void SceneRenderer::RemoveDrawHook(int id) {
  for (size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].id != id) continue;
    if (running_hooks_ > 0) {
      hooks_[i].removed = true;  // erased once the hooks have run
      hooks_dirty_ = true;
    } else {
      hooks_.erase(hooks_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void SceneRenderer::RunHooks(DrawStage stage, const FrameContext& context) {
  ++running_hooks_;
  // By index: a hook may add hooks, which run in this frame when they are of a later stage.
  for (size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].stage != stage || hooks_[i].removed) continue;
    hooks_[i].fn(context);
  }
  --running_hooks_;
  if (running_hooks_ == 0 && hooks_dirty_) {
    std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
    hooks_dirty_ = false;
  }
}

void SceneRenderer::CollectItems() {
  items_.clear();
  for (Shape* s : shapes_) {
    if (!s->Drawn()) continue;
    items_.push_back({s->kind, s->WorldMatrix(), s->color, s->scene_object()->layer, s->emissive});
  }
}

void SceneRenderer::DrawItems(Renderer& renderer, uint32_t layer_mask) const {
  for (const DrawItem& item : items_) {
    const uint32_t bit = item.layer >= 0 && item.layer < 32 ? 1u << item.layer : 0u;
    if (layer_mask & bit) DrawPrimitive(renderer, item.kind, item.world, item.color, item.emissive);
  }
}

namespace {

// Radius of the sphere around each unit primitive (see renderer.h for their sizes).
float UnitRadius(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return 0.8661f;
    case MeshKind::Cylinder:
      return 0.7072f;
    case MeshKind::Sphere:
      return 0.5f;
    case MeshKind::Capsule:
      return 1.0f;
    case MeshKind::Plane:
      return 7.0711f;
    case MeshKind::Quad:
      return 0.7072f;
  }
  return 1.0f;
}

// The six planes of a view-projection's frustum, each (a, b, c, d) with a unit normal pointing in.
struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    auto row = [&](int r, int c) { return vp.m[c * 4 + r]; };
    for (int i = 0; i < 3; ++i)
      for (int sign = 0; sign < 2; ++sign) {
        float* plane = p[i * 2 + sign];
        const float s = sign ? -1.0f : 1.0f;
        for (int c = 0; c < 4; ++c) plane[c] = row(3, c) + s * row(i, c);
        const float len = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (len > 1e-12f)
          for (float& v : std::span<float>(plane, 4)) v /= len;
      }
  }
  bool Touches(Vec3 c, float radius) const {
    for (const auto& plane : p)
      if (plane[0] * c.x + plane[1] * c.y + plane[2] * c.z + plane[3] < -radius) return false;
    return true;
  }
};

// Local half sizes of the kinds that are split into pieces for lighting (see DrawVisibleItems);
// zero on an axis that is not split.
Vec3 SplitHalfSize(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return {0.5f, 0.5f, 0.5f};
    case MeshKind::Plane:
      return {5, 0, 5};
    case MeshKind::Quad:
      return {0.5f, 0.5f, 0};
    default:
      return {};
  }
}

}  // namespace

unsigned SceneRenderer::LightsReaching(Vec3 centre, float radius) const {
  unsigned mask = 0;
  for (size_t i = 0; i < frame_lights_.size(); ++i) {
    const FrameLight& l = frame_lights_[i];
    const Vec3 d = l.position - centre;
    const float reach = l.range + radius;
    if (Dot(d, d) >= reach * reach) continue;
    // A spot light lights nothing outside its cone: leave out spheres wholly outside it.
    const float cos_half = std::clamp(l.cos_half_angle, -1.0f, 1.0f);
    const Vec3 axis = l.direction.Normalized();
    if (cos_half > 0 && axis != Vec3{}) {
      const float along = -Dot(d, axis);  // the centre's distance along the axis
      const float aside = std::sqrt(std::max(Dot(d, d) - along * along, 0.0f));
      const float sin_half = std::sqrt(1 - cos_half * cos_half);
      if (along < -radius || cos_half * aside - sin_half * along > radius) continue;
    }
    mask |= 1u << i;
  }
  return mask;
}

int SceneRenderer::DrawVisibleItems(Renderer& renderer, const Mat4& view_projection,
                                    uint32_t layer_mask) const {
  const Frustum frustum(view_projection);
  // A software rasteriser pays for every light a primitive's program holds on every pixel, so a
  // large box, plane or quad (the ground, a road, a long wall) reached by lights is drawn as pieces
  // of about this size, each with only the lights that reach it. Pieces overlap by a hair so
  // their shared edges leave no gap; lights out of a piece's reach add nothing there, so the
  // picture does not change.
  constexpr float kPieceSize = 4.0f;
  constexpr int kMaxPiecesPerAxis = 32;
  constexpr float kOverlap = 1.0005f;
  int drawn = 0;
  for (const DrawItem& item : items_) {
    const uint32_t bit = item.layer >= 0 && item.layer < 32 ? 1u << item.layer : 0u;
    if (!(layer_mask & bit)) continue;
    const float* m = item.world.m;
    const float sx = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    const float sy = m[4] * m[4] + m[5] * m[5] + m[6] * m[6];
    const float sz = m[8] * m[8] + m[9] * m[9] + m[10] * m[10];
    const float radius = UnitRadius(item.kind) * std::sqrt(std::max({sx, sy, sz}));
    const Vec3 centre{m[12], m[13], m[14]};
    if (!frustum.Touches(centre, radius)) continue;
    ++drawn;
    if (frame_lights_.empty()) {
      DrawPrimitive(renderer, item.kind, item.world, item.color, item.emissive);
      continue;
    }
    // A shape that glows ignores light, so it needs none worked out.
    const unsigned mask = item.emissive ? 0u : LightsReaching(centre, radius);
    const Vec3 half = SplitHalfSize(item.kind);
    int pieces[3] = {1, 1, 1};
    if (mask != 0) {
      const float scale[3] = {std::sqrt(sx), std::sqrt(sy), std::sqrt(sz)};
      const float halves[3] = {half.x, half.y, half.z};
      for (int a = 0; a < 3; ++a) {
        const float extent = 2 * halves[a] * scale[a];
        if (halves[a] > 0 && std::isfinite(extent) && extent > kPieceSize)
          pieces[a] = std::min(static_cast<int>(std::ceil(extent / kPieceSize)), kMaxPiecesPerAxis);
      }
    }
    if (pieces[0] * pieces[1] * pieces[2] == 1) {
      renderer.SetLightMask(mask);
      DrawPrimitive(renderer, item.kind, item.world, item.color, item.emissive);
      continue;
    }
    const Vec3 piece_scale{kOverlap / static_cast<float>(pieces[0]), kOverlap / static_cast<float>(pieces[1]),
                           kOverlap / static_cast<float>(pieces[2])};
    // Half the diagonal of one piece (a box, flat for planes and quads).
    const Vec3 piece_half{half.x * std::sqrt(sx) * piece_scale.x, half.y * std::sqrt(sy) * piece_scale.y,
                          half.z * std::sqrt(sz) * piece_scale.z};
    const float piece_radius = piece_half.Length();
    for (int i = 0; i < pieces[0]; ++i)
      for (int j = 0; j < pieces[1]; ++j)
        for (int k = 0; k < pieces[2]; ++k) {
          const Vec3 local{half.x * (-1 + (2 * i + 1) / static_cast<float>(pieces[0])),
                           half.y * (-1 + (2 * j + 1) / static_cast<float>(pieces[1])),
                           half.z * (-1 + (2 * k + 1) / static_cast<float>(pieces[2]))};
          const Vec3 at = item.world.TransformPoint(local);
          if (!frustum.Touches(at, piece_radius)) continue;
          renderer.SetLightMask(LightsReaching(at, piece_radius));
          DrawPrimitive(renderer, item.kind,
                        item.world * Mat4::Translation(local) * Mat4::Scaling(piece_scale), item.color,
                        item.emissive);
        }
  }
  renderer.SetLightMask(0xFFu);
  return drawn;
}

void SceneRenderer::DrawPrimitive(Renderer& renderer, MeshKind kind, const Mat4& world, Color color,
                                  bool emissive) {
  if (emissive)
    renderer.DrawEmissive(kind, world * kMirrorX, color);
  else
    renderer.Draw(kind, world * kMirrorX, color);
}

void SceneRenderer::DrawPrimitiveOutline(Renderer& renderer, MeshKind kind, const Mat4& world, Color color,
                                         float width) {
  renderer.DrawOutline(kind, world * kMirrorX, color, width);
}

void SceneRenderer::RenderFrame(int width, int height) {
  if (!renderer_) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
  LightingSettings lighting = Lighting();
  if (brightness_ != 1) {
    const float b = brightness_;
    lighting.skyColor = {std::min(lighting.skyColor.r * b, 1.0f), std::min(lighting.skyColor.g * b, 1.0f),
                         std::min(lighting.skyColor.b * b, 1.0f), lighting.skyColor.a};
    lighting.sunColor = {lighting.sunColor.r * b, lighting.sunColor.g * b, lighting.sunColor.b * b,
                         lighting.sunColor.a};
    lighting.ambient *= b;
  }
  Renderer& r = *renderer_;
  r.BeginFrame(width, height, lighting.skyColor);
  CollectItems();

  Camera* camera = MainCamera();
  FrameContext context{r, width, height, camera, Mat4::Identity(), Mat4::Identity(), Vec3{}, lighting};
  r.SetLight(lighting.sunDirection, lighting.sunColor, std::clamp(lighting.ambient, 0.0f, 1.0f));
  int drawn = 0;
  if (camera) {
    context.view = camera->ViewMatrix();
    context.projection = camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    context.eye = camera->transform().position();
    r.SetCamera(context.view, context.projection, context.eye);
    r.SetFog(lighting.fogStart, lighting.fogEnd);
    std::vector<FrameLight> lights = PickLights(context.eye);
    if (brightness_ != 1)
      for (FrameLight& l : lights)
        l.color = {l.color.r * brightness_, l.color.g * brightness_, l.color.b * brightness_, l.color.a};
    r.SetLights(lights.data(), static_cast<int>(lights.size()));
    drawn = DrawVisibleItems(r, context.projection * context.view);
    RunHooks(DrawStage::MainPass, context);
    r.SetLights(nullptr, 0);  // overlay passes (the minimap) are lit by the sun alone
    frame_lights_.clear();
  }
  RunHooks(DrawStage::Overlay, context);
  r.EndFrame();

  last_stats_.renderer = r.Stats();
  last_stats_.shapes = drawn;
  last_stats_.main_camera = camera != nullptr;
}

void SceneRenderer::SetBrightness(float brightness) {
  brightness_ = std::isfinite(brightness) ? std::clamp(brightness, 0.25f, 2.0f) : 1.0f;
}

SceneRenderer& GetSceneRenderer() { return Engine::Current()->Module<SceneRenderer>(); }

}  // namespace engine::render
