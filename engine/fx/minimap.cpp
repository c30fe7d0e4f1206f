// Minimap cameras, markers, the route over the road graph and the corner display.
#include "engine/fx/minimap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/scene_renderer.h"

namespace engine::fx {
namespace {

// Cameras and markers enrol in the engine's MinimapModule while enabled, and each display adds an
// overlay hook to the scene renderer. On every call that hook picks a camera, sets the viewport to
// the display's pixel rectangle and draws the scene from above. It then adds the route, the
// markers and the arrow as flat primitives in world space under the same camera. The route is
// searched afresh for each draw, so it follows moving endpoints.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kFlat = 0.05f;       // thickness of the route, markers and arrow, metres
constexpr float kRouteLift = 0.15f;  // the route floats this far above its points
constexpr float kMarkerDrop = 1.0f;  // markers and the arrow sit just under the camera,
constexpr float kArrowDrop = 0.5f;   // so the scene never covers them

float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

// Module creates the module on first use, so enabling a camera or marker brings it into being.
// Code that only reads it calls FindModule and handles null.
MinimapModule* ModuleOfCurrentEngine() {
  Engine* engine = Engine::Current();
  return engine ? &engine->Module<MinimapModule>() : nullptr;
}

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

// ---- MinimapCamera

float MinimapCamera::HalfHeight() const {
  // NaN, infinite and tiny sizes all become 0.01, so the projection never collapses to zero
  // height.
  return std::isfinite(orthographicSize) && orthographicSize > 0.01f ? orthographicSize : 0.01f;
}

Vec3 MinimapCamera::Eye() const {
  float h = std::isfinite(height) && height > 0.1f ? height : 0.1f;
  return transform().position() + Vec3{0, h, 0};
}

Vec3 MinimapCamera::ScreenUp() const {
  if (rotateWithTarget) {
    Vec3 heading = Flat(transform().forward()).Normalized();
    // Tells a unit heading from the near-zero one of an object facing straight up or down, which
    // falls back to north.
    if (heading.Length() > 0.5f) return heading;
  }
  return {0, 0, 1};
}

Mat4 MinimapCamera::ViewMatrix() const { return render::ViewMatrixLooking(Eye(), {0, -1, 0}, ScreenUp()); }

Mat4 MinimapCamera::ProjectionMatrix(float aspect) const {
  if (!std::isfinite(aspect) || aspect <= 0) aspect = 1;
  const float h = HalfHeight();
  const float w = h * aspect;
  // This is the height after Eye has limited it, so the far plane lies 200 m below the object: at
  // a height of 40 it is 240 m from the eye.
  const float reach = Eye().y - transform().position().y;
  return Mat4::Orthographic(-w, w, -h, h, 0.05f, reach + 200.0f);
}

void MinimapCamera::OnEnable() {
  if (MinimapModule* m = ModuleOfCurrentEngine()) m->Add(this);
}

void MinimapCamera::OnDisable() {
  if (registered_with_) registered_with_->Remove(this);
}

// ---- MinimapMarker

void MinimapMarker::OnEnable() {
  if (MinimapModule* m = ModuleOfCurrentEngine()) m->Add(this);
}

void MinimapMarker::OnDisable() {
  if (registered_with_) registered_with_->Remove(this);
}

// ---- MinimapModule

MinimapModule::~MinimapModule() {
  // Components can outlive the module; with the pointer cleared, their OnDisable does not call
  // into a destroyed one.
  for (MinimapCamera* c : cameras_) c->registered_with_ = nullptr;
  for (MinimapMarker* m : markers_) m->registered_with_ = nullptr;
}

MinimapCamera* MinimapModule::FirstCamera() const {
  for (MinimapCamera* c : cameras_)
    if (c->IsActiveAndEnabled()) return c;
  return nullptr;
}

void MinimapModule::Add(MinimapCamera* camera) {
  camera->registered_with_ = this;
  // Adding the same camera twice keeps one entry. The list stays in the order of enabling, which
  // decides what FirstCamera returns.
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
}

void MinimapModule::Remove(MinimapCamera* camera) {
  std::erase(cameras_, camera);
  camera->registered_with_ = nullptr;
}

void MinimapModule::Add(MinimapMarker* marker) {
  marker->registered_with_ = this;
  if (std::find(markers_.begin(), markers_.end(), marker) == markers_.end()) markers_.push_back(marker);
}

void MinimapModule::Remove(MinimapMarker* marker) {
  std::erase(markers_, marker);
  marker->registered_with_ = nullptr;
}

// ---- MinimapRoute

void MinimapRoute::Push(Vec3 p) {
  // Points within 0.1 mm of the previous one are dropped, for example when the start stands
  // exactly on a waypoint.
  if (!path_.empty() && Distance(path_.back(), p) < 1e-4f) return;
  path_.push_back(p);
}

const std::vector<Vec3>& MinimapRoute::Path() {
  path_.clear();
  SceneObject* from = startPoint.get();
  SceneObject* to = destinationPoint.get();
  if (!from || !to) return path_;
  const Vec3 s = from->transform.position();
  const Vec3 d = to->transform.position();

  const int n = static_cast<int>(waypoints.size());
  positions_.resize(n);
  // Entries of positions_ for missing waypoints hold leftover values, so usable_ must be checked
  // before one is read.
  usable_.assign(n, 0);
  int nearest_start = -1;
  int nearest_destination = -1;
  for (int i = 0; i < n; ++i) {
    SceneObject* w = waypoints[i].get();
    if (!w) continue;
    usable_[i] = 1;
    positions_[i] = w->transform.position();
    if (nearest_start < 0 || Distance(s, positions_[i]) < Distance(s, positions_[nearest_start]))
      nearest_start = i;
    if (nearest_destination < 0 || Distance(d, positions_[i]) < Distance(d, positions_[nearest_destination]))
      nearest_destination = i;
  }
  // With no usable waypoint the index is -1, and the first test keeps it from being used as a
  // subscript.
  if (nearest_start < 0 || Distance(s, d) <= Distance(s, positions_[nearest_start])) {
    Push(s);
    Push(d);
    return path_;
  }

  // Dijkstra over the links, from the waypoint nearest the start.
  distance_.assign(n, kInfinity);
  previous_.assign(n, -1);
  done_.assign(n, 0);
  distance_[nearest_start] = 0;
  for (;;) {
    int u = -1;
    // A linear scan finds the closest open waypoint; unreached ones are still at infinity and are
    // passed over.
    for (int i = 0; i < n; ++i)
      if (usable_[i] && !done_[i] && distance_[i] < kInfinity && (u < 0 || distance_[i] < distance_[u]))
        u = i;
    // Stops when nothing more can be reached, or when the destination's waypoint is the closest
    // one open, because its distance is then final.
    if (u < 0 || u == nearest_destination) break;
    done_[u] = 1;
    for (const auto& link : links) {
      int a = link[0];
      int b = link[1];
      if (a < 0 || b < 0 || a >= n || b >= n) {
        // Path runs for each draw, so the warning is given once per component instead of flooding
        // the log.
        if (!warned_links_) {
          LogWarning("MinimapRoute on " + (scene_object() ? scene_object()->Path() : std::string("?")) +
                     ": a link names a waypoint that does not exist; it is ignored");
          warned_links_ = true;
        }
        continue;
      }
      // Links work in both directions: link 2-5 leads to 5 from waypoint 2 and to 2 from waypoint
      // 5. Any other u gives -1.
      int v = a == u ? b : (b == u ? a : -1);
      if (v < 0 || !usable_[v] || done_[v]) continue;
      float through = distance_[u] + Distance(positions_[u], positions_[v]);
      if (through < distance_[v]) {
        distance_[v] = through;
        previous_[v] = u;
      }
    }
  }

  Push(s);
  // If the two waypoints are not connected the distance is still infinite, and only the start and
  // destination are pushed.
  if (distance_[nearest_destination] < kInfinity) {
    chain_.clear();
    // previous_ leads from the destination back to the start, whose entry is -1 and ends the loop.
    // The chain is therefore pushed in reverse.
    for (int v = nearest_destination; v >= 0; v = previous_[v]) chain_.push_back(v);
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) Push(positions_[*it]);
  }
  Push(d);
  return path_;
}

// ---- MinimapDisplay

MinimapCamera* MinimapDisplay::camera() const {
  if (MinimapCamera* c = camera_.get()) return c;
  Engine* engine = Engine::Current();
  MinimapModule* m = engine ? engine->FindModule<MinimapModule>() : nullptr;
  return m ? m->FirstCamera() : nullptr;
}

void MinimapDisplay::ShowCameraOf(SceneObject* object) {
  // A null object clears the choice, and camera() then falls back to the first enabled one.
  camera_ = object ? object->GetComponentInChildren<MinimapCamera>(true) : nullptr;
}

MinimapDisplay::PixelRect MinimapDisplay::RectIn(int screen_width, int screen_height) const {
  auto px = [](float fraction, int extent) {
    if (!std::isfinite(fraction)) return 0;
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(extent)));
  };
  PixelRect r;
  r.x = px(rectPosition.x, screen_width);
  r.y = px(rectPosition.y, screen_height);
  // The size is trimmed to what fits right of and below the origin. On a 1920 by 1080 screen the
  // defaults give x 1459, y 22 and a square of 422 pixels.
  r.width = std::min(px(rectSize.x, screen_width), screen_width - r.x);
  r.height =
      std::min(square ? px(rectSize.x, screen_width) : px(rectSize.y, screen_height), screen_height - r.y);
  if (square) r.width = r.height = std::min(r.width, r.height);
  return r;
}

void MinimapDisplay::OnEnable() {
  Engine* engine = Engine::Current();
  if (!engine) return;
  registered_with_ = &engine->Module<render::SceneRenderer>();
  hook_ = registered_with_->AddDrawHook(render::DrawStage::Overlay,
                                        [this](const render::FrameContext& frame) { Draw(frame); });
}

void MinimapDisplay::OnDisable() {
  if (registered_with_) registered_with_->RemoveDrawHook(hook_);
  registered_with_ = nullptr;
  hook_ = 0;
}

void MinimapDisplay::Draw(const render::FrameContext& frame) {
  using render::MeshKind;
  using render::SceneRenderer;
  MinimapCamera* cam = camera();
  if (!cam || !registered_with_) return;
  const PixelRect rect = RectIn(frame.width, frame.height);
  // An empty rectangle has nothing to show, and a zero height would divide by zero in the aspect
  // ratio below.
  if (rect.width <= 0 || rect.height <= 0) return;

  render::Renderer& r = frame.renderer;
  // The viewport comes before the clear, so that only the minimap's rectangle is filled with the
  // background.
  r.SetViewport(rect.x, rect.y, rect.width, rect.height);
  r.ClearViewport(background);
  const Vec3 eye = cam->Eye();
  const Mat4 view = cam->ViewMatrix();
  const Mat4 projection = cam->ProjectionMatrix(static_cast<float>(rect.width) / rect.height);
  r.SetCamera(view, projection, eye);
  r.SetFog(0, 0);
  // A mask of -1 converts to all 32 bits set, which selects every layer.
  registered_with_->DrawVisibleItems(r, projection * view, static_cast<uint32_t>(cam->cullingMask));

  if (MinimapRoute* route = route_.get(); route && route->IsActiveAndEnabled()) {
    const std::vector<Vec3>& path = route->Path();
    const float w = route->width > 0 ? route->width : 0.1f;
    // Written as i + 1 < size because size - 1 would wrap around for an empty path.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      Vec3 a = path[i] + Vec3{0, kRouteLift, 0};
      Vec3 b = path[i + 1] + Vec3{0, kRouteLift, 0};
      float length = Distance(a, b);
      if (length < 1e-4f) continue;
      // The box is centred on the segment's midpoint with its z axis turned along it, so the z
      // scale is the segment's length.
      SceneRenderer::DrawPrimitive(
          r, MeshKind::Box, Mat4::TRS((a + b) * 0.5f, LookRotation(b - a), {w, kFlat, length}), route->color);
      if (i > 0)  // a round joint, so bends have no gaps
        SceneRenderer::DrawPrimitive(r, MeshKind::Cylinder, Mat4::TRS(a, {}, {w, kFlat, w}), route->color);
    }
  }

  if (Engine* engine = Engine::Current())
    if (MinimapModule* m = engine->FindModule<MinimapModule>())
      for (MinimapMarker* marker : m->markers()) {
        if (!marker->IsActiveAndEnabled()) continue;
        // Only x and z are used; the marker's own height does not matter.
        Vec3 p = marker->transform().position();
        float size = marker->size > 0 ? marker->size : 0.1f;
        SceneRenderer::DrawPrimitive(r, marker->round ? MeshKind::Cylinder : MeshKind::Box,
                                     Mat4::TRS({p.x, eye.y - kMarkerDrop, p.z}, {}, {size, kFlat, size}),
                                     marker->color);
      }

  // The player's arrow: a diamond head ahead of a short shaft, along the object's heading.
  Vec3 heading = Flat(cam->transform().forward()).Normalized();
  if (heading.Length() < 0.5f) heading = {0, 0, 1};
  // The view is twice HalfHeight tall, so 0.12 of a 60 m view gives an arrow of 7.2 m.
  const float length = std::max(playerSize, 0.01f) * 2 * cam->HalfHeight();
  const Vec3 at = cam->transform().position();
  // The arrow lies half a metre nearer the camera than the markers and so shows on top of them.
  const Vec3 centre{at.x, eye.y - kArrowDrop, at.z};
  const Quat turn = LookRotation(heading);
  // Turned by 45 degrees, the square's corner points ahead and reaches about half the length in
  // front of the centre. The shaft's rear end lies at 0.475 behind, so the whole arrow spans close
  // to the full length.
  SceneRenderer::DrawPrimitive(r, MeshKind::Box,
                               Mat4::TRS(centre + heading * (0.15f * length), turn * Quat::Euler({0, 45, 0}),
                                         {0.5f * length, kFlat, 0.5f * length}),
                               playerColor);
  SceneRenderer::DrawPrimitive(
      r, MeshKind::Box,
      Mat4::TRS(centre - heading * (0.2f * length), turn, {0.22f * length, kFlat, 0.55f * length}),
      playerColor);
}

}  // namespace engine::fx
