// Anchored layout of UI elements. Every UI object's rectangle comes from its parent's:
// the anchors pick two points inside the parent rectangle (0..1 of its width and height),
// the size delta grows the span between them, the anchored position moves the pivot away
// from the anchors' pivot point, and the local scale and rotation turn and grow the
// element (and everything under it) about its pivot. Objects' own transforms are not used.
//
// Coordinates follow the screen: x grows to the right and y grows downwards, so anchor
// (0, 0) is the parent's top-left corner and a positive anchored y moves an element down.
// Lengths are canvas units: pixels at the canvas's reference resolution, turned into
// screen pixels by the root canvas's scale factor. Positive rotation turns an element
// counter-clockwise on screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class Canvas;

// An axis-aligned rectangle: min is the top-left corner.
struct Rect {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 centre() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool operator==(const Rect&) const = default;
};

// 2D affine map p -> (a x + c y + tx, b x + d y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;  // this after o
  // False (and identity) when it collapses a direction (a zero scale).
  bool Inverse(Affine2* out) const;
  static Affine2 Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Counter-clockwise on screen (y down).
  static Affine2 Rotation(float degrees);
};

// Where an object's rectangle lies: `local` in its own space (the pivot at the origin for
// an object with a UiRect), `to_screen` from that space to screen pixels.
struct Layout {
  Rect local;
  Affine2 to_screen;
  const Canvas* canvas = nullptr;  // the root canvas above, null when there is none

  // The element as the painter draws it: an unrotated box in pixels turned about its
  // centre by `rotation_degrees`.
  Rect ScreenBox() const;
  float RotationDegrees() const;
  // Mean screen scale of one canvas unit (canvas scale factor times the element scales).
  float ScreenScale() const;
  bool ContainsScreenPoint(Vec2 px) const;
  // Screen pixels to this element's local space; false when it has no area.
  bool ScreenToLocal(Vec2 px, Vec2* local_point) const;
};

class UiRect : public Component {
  SW_COMPONENT(UiRect)

  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{};
  Vec2 size_delta{100, 100};
  Vec3 local_scale{1, 1, 1};
  Quat local_rotation{};  // only the turn about z shows on screen

  // The layout of this rectangle under `parent` (the parent object's layout).
  Layout Place(const Layout& parent) const;

  // Derived from the chain of parents up to the root canvas (a screen-sized root at
  // scale 1 when no canvas is above).
  Layout ComputeLayout() const;
  Rect ScreenBox() const { return ComputeLayout().ScreenBox(); }
  // Width and height in canvas units, before scale.
  Vec2 RectSize() const { return ComputeLayout().local.size(); }

  // Rotation relative to the canvas (the product of the rotations above and this one).
  Quat rotation() const;
  void SetRotation(Quat world);
  float LocalRotationDegrees() const { return local_rotation.ToEuler().z; }
  void SetLocalRotationDegrees(float degrees) { local_rotation = Quat::Euler({0, 0, degrees}); }

  // Anchors and offsets so the rectangle fills its parent (common for panels).
  void Stretch();

  void SetAnchoredPositionX(float x) { anchored_position.x = x; }
  void SetAnchoredPositionY(float y) { anchored_position.y = y; }
  void SetUniformScale(float s) { local_scale = {s, s, s}; }

  template <class V>
  void Fields(V& v) {
    v("anchorMin", anchor_min);
    v("anchorMax", anchor_max);
    v("pivot", pivot);
    v("anchoredPosition", anchored_position);
    v("sizeDelta", size_delta);
    v("scale", local_scale);
    v("rotation", local_rotation);
  }
};

// Layout of any object under a canvas: an object without a UiRect fills its parent.
Layout ComputeLayout(const SceneObject& object);

}  // namespace engine::ui
