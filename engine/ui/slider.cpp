// Slider value, dragging and the fill and handle rectangles.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine::ui {

// Keeps a slider's value within its limits and mirrors it in the fill and handle anchors. Pointer
// presses and drags become a 0..1 position across the slider's own rectangle, then pass through
// SetNormalizedValue and SetValue to Set, which stores the value, moves the visuals and only then
// tells listeners.
float Slider::Constrain(float v) const {
  if (!std::isfinite(v)) v = min_value;
  // The limits may be given in reverse order; std::clamp needs the lower one first.
  const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  v = std::clamp(v, lo, hi);
  if (whole_numbers) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = Constrain(v);
  const bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) on_value_changed.Invoke();
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalized_value() const {
  // Equal limits would divide by zero below.
  if (max_value == min_value) return 0;
  // Reversed limits work too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
  return std::clamp((value_ - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
  if (!std::isfinite(n)) return;
  SetValue(min_value + (max_value - min_value) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
  const float n = normalized_value();
  if (UiRect* fill = fill_rect.get()) {
    fill->anchor_min.x = 0;
    fill->anchor_max.x = n;
  }
  if (UiRect* handle = handle_rect.get()) {
    handle->anchor_min.x = n;
    handle->anchor_max.x = n;
  }
}

void Slider::DragTo(Vec2 px) {
  if (!scene_object()) return;
  const Layout layout = ComputeLayout(*scene_object());
  Vec2 p;
  const float width = layout.local.size().x;
  if (width <= 0 || !layout.ScreenToLocal(px, &p)) return;
  SetNormalizedValue((p.x - layout.local.min.x) / width);
}

void Slider::PointerDown(Vec2 px) {
  Selectable::PointerDown(px);
  if (pressed()) DragTo(px);
}

void Slider::PointerDrag(Vec2 px) {
  if (pressed() && IsInteractable()) DragTo(px);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Limits may differ from those the value was set under, so it is constrained again, without
  // notifying.
  value_ = Constrain(value_);
  UpdateVisuals();
}

}  // namespace engine::ui
