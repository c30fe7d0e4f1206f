// The root of a UI tree. A canvas covers the whole screen; with scale-with-screen-size it
// lays its elements out at a reference resolution and scales them to the real screen, so
// a layout made for 1280x720 fits any window. Canvases draw in sort order (higher on
// top); a canvas under another canvas is just part of that canvas's tree.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace engine::ui {

class Canvas : public Component {
  SW_COMPONENT(Canvas)

  int sort_order = 0;
  bool scale_with_screen_size = true;
  Vec2 reference_resolution{1280, 720};
  // 0 scales by the width ratio, 1 by the height ratio, between: a geometric blend.
  float match_width_or_height = 0.5f;
  // Used when not scaling with the screen size.
  float constant_scale = 1;

  // Screen pixels per canvas unit for the current screen size.
  float ScaleFactor() const;
  // The canvas in canvas units (the screen size divided by the scale factor).
  Vec2 Size() const;
  // The root layout its elements are placed in.
  Layout RootLayout() const;

  void SetSortOrder(int order) { sort_order = order; }

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("sortOrder", sort_order);
    v("scaleWithScreenSize", scale_with_screen_size);
    v("referenceResolution", reference_resolution);
    v("matchWidthOrHeight", match_width_or_height);
    v("constantScale", constant_scale);
  }
};

// The screen size the current engine's UI system uses (1280x720 without one).
Vec2 CurrentScreenSize();

}  // namespace engine::ui
