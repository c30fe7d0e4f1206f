// A horizontal slider: a value between a minimum and a maximum, optionally whole numbers,
// dragged by the pointer across the slider's rectangle (left is the minimum). It moves
// its fill rectangle's right anchor and its handle's anchors to the value, and calls its
// onValueChanged listeners, which read the new value through value().
#pragma once

#include "engine/core/event_slot.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

namespace engine::ui {

class Slider : public Selectable {
  SW_COMPONENT(Slider)

  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  Ref<UiRect> fill_rect;
  Ref<UiRect> handle_rect;
  EventSlot on_value_changed;

  float value() const { return value_; }
  // Clamped (and rounded with whole numbers); listeners are called when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalized_value() const;
  void SetNormalizedValue(float n);

  void PointerDown(Vec2 px) override;
  void PointerDrag(Vec2 px) override;
  void OnEnable() override;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v("minValue", min_value);
    v("maxValue", max_value);
    v("wholeNumbers", whole_numbers);
    v("value", value_);
    v("fillRect", fill_rect);
    v("handleRect", handle_rect);
    v("onValueChanged", on_value_changed);
  }

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void DragTo(Vec2 px);
  void UpdateVisuals();

  float value_ = 0;
};

}  // namespace engine::ui
