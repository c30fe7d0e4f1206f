// Anchored layout: rectangles from parents, and the screen maps the painter and the hit
// tests read.
#include "engine/ui/ui_rect.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// Turns anchors, offsets, scale and rotation into a Layout: a rectangle in the element's own space
// plus an affine map from there to screen pixels. ComputeLayout climbs to the top of the object
// tree and places each UiRect on the way back down, so every map builds on its parent's. Nothing
// is cached, so each call walks the chain again. ScreenBox and RotationDegrees split the map into
// a box and a turn for drawing, while hit tests send the pointer back through the inverse map.
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

bool Affine2::Inverse(Affine2* out) const {
  const float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) {
    *out = {};
    return false;
  }
  // Inverts the 2x2 part first; the new offset is the old one run through that inverse and
  // negated.
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  *out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  return true;
}

// With y down, 90 degrees gives b = -1, which sends (1, 0) to (0, -1), above the origin on screen.
// RotationDegrees negates b for the same reason.
Affine2 Affine2::Rotation(float degrees) {
  const float r = degrees * kDegToRad;
  const float cs = std::cos(r), sn = std::sin(r);
  return {cs, -sn, sn, cs, 0, 0};
}

Rect Layout::ScreenBox() const {
  const Vec2 centre = to_screen.Apply(local.centre());
  // The lengths of the map's two columns are the scales along local x and y, whatever the turn.
  const float sx = std::hypot(to_screen.a, to_screen.b);
  const float sy = std::hypot(to_screen.c, to_screen.d);
  const Vec2 size = local.size();
  const Vec2 half{size.x * sx * 0.5f, size.y * sy * 0.5f};
  return {centre - half, centre + half};
}

float Layout::RotationDegrees() const { return std::atan2(-to_screen.b, to_screen.a) * kRadToDeg; }

// The root of the determinant's size: scales of 2 and 8 give 4, and a mirrored element still gets
// a positive scale.
float Layout::ScreenScale() const {
  return std::sqrt(std::fabs(to_screen.a * to_screen.d - to_screen.b * to_screen.c));
}

bool Layout::ScreenToLocal(Vec2 px, Vec2* local_point) const {
  Affine2 inv;
  if (!to_screen.Inverse(&inv)) return false;
  *local_point = inv.Apply(px);
  return true;
}

bool Layout::ContainsScreenPoint(Vec2 px) const {
  Vec2 p;
  return ScreenToLocal(px, &p) && local.Contains(p);
}

Layout UiRect::Place(const Layout& parent) const {
  const Vec2 psize = parent.local.size();
  const Vec2 amin = parent.local.min + Vec2{anchor_min.x * psize.x, anchor_min.y * psize.y};
  const Vec2 amax = parent.local.min + Vec2{anchor_max.x * psize.x, anchor_max.y * psize.y};
  const Vec2 span = amax - amin;
  // In a parent 400 wide, anchors 0 and 1 with a size delta of -20 give a width of 380; a centred
  // pivot then leaves 10 free on each side.
  const Vec2 size = span + size_delta;
  const Vec2 at = amin + Vec2{span.x * pivot.x, span.y * pivot.y} + anchored_position;
  Layout out;
  out.local = {{-size.x * pivot.x, -size.y * pivot.y}, {size.x * (1 - pivot.x), size.y * (1 - pivot.y)}};
  // Applied from right to left: scale and turn happen about the pivot, which is the local origin,
  // and only then is the element moved into the parent. Moving first would swing it around the
  // parent's origin.
  out.to_screen = parent.to_screen * Affine2::Translation(at) * Affine2::Rotation(LocalRotationDegrees()) *
                  Affine2::Scaling({local_scale.x, local_scale.y});
  out.canvas = parent.canvas;
  return out;
}

Layout UiRect::ComputeLayout() const {
  if (!scene_object()) return Place(Layout{{{0, 0}, CurrentScreenSize()}, {}, nullptr});
  return ui::ComputeLayout(*scene_object());
}

namespace {

const Canvas* EnabledCanvas(const SceneObject& o) {
  const Canvas* c = o.GetComponent<Canvas>();
  return c && c->enabled() ? c : nullptr;
}

// Rotation of the UiRects from `o` up to (not including) the root canvas.
Quat ChainRotation(const SceneObject* o) {
  Quat q;
  for (; o; o = o->parent()) {
    if (EnabledCanvas(*o)) {
      bool nested = false;
      for (const SceneObject* p = o->parent(); p && !nested; p = p->parent())
        nested = EnabledCanvas(*p) != nullptr;
      if (!nested) break;
    }
    // Parents are met after their children, so each one multiplies on the left.
    if (const UiRect* r = o->GetComponent<UiRect>()) q = r->local_rotation * q;
  }
  return q;
}

}  // namespace

Layout ComputeLayout(const SceneObject& object) {
  Layout parent;
  if (const SceneObject* p = object.parent())
    parent = ComputeLayout(*p);
  else
    parent = Layout{{{0, 0}, CurrentScreenSize()}, {}, nullptr};
  // The topmost enabled canvas becomes the root and its own UiRect is not used; canvases below it
  // are placed like any other object.
  if (!parent.canvas)
    if (const Canvas* c = EnabledCanvas(object)) return c->RootLayout();
  if (const UiRect* r = object.GetComponent<UiRect>()) return r->Place(parent);
  return parent;
}

Quat UiRect::rotation() const { return ChainRotation(scene_object()); }

void UiRect::SetRotation(Quat world) {
  const Quat above = scene_object() ? ChainRotation(scene_object()->parent()) : Quat{};
  local_rotation = (above.Inverse() * world).Normalized();
}

void UiRect::Stretch() {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  anchored_position = {};
  size_delta = {};
}

}  // namespace engine::ui
