// Selectables are the UI elements the pointer works: buttons, sliders and input fields.
// Each can be switched off (interactable), is blocked by a non-interactable canvas group
// above it, and tints one graphic (its target graphic, by default the graphic on its own
// object) with its normal, pressed or disabled colour.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event_slot.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Selectable : public Component {
 public:
  static constexpr std::string_view kTypeName = "Selectable";
  ~Selectable() override;

  bool interactable = true;
  Color normal_color = Color::White();
  Color pressed_color{0.78f, 0.78f, 0.78f, 1};
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

  void SetInteractable(bool on) { interactable = on; }
  // Interactable, active-and-enabled, and no canvas group above forbids it.
  bool IsInteractable() const;
  // Held down by the pointer.
  bool pressed() const { return pressed_; }

  // The graphic tinted by this selectable: the one set, else the first on its object.
  Graphic* target_graphic() const;
  void SetTargetGraphic(Graphic* graphic);
  // The colour the target graphic is multiplied by now.
  Color CurrentTint() const;

  // Pointer events from the UI system, in screen pixels. Down arrives when the pointer
  // goes down over this element; Drag while it stays down; Up when it is released,
  // with `over_this` telling whether the release was over this same element.
  virtual void PointerDown(Vec2 px);
  virtual void PointerDrag(Vec2 px) { (void)px; }
  virtual void PointerUp(Vec2 px, bool over_this);

  void OnEnable() override;
  void OnDisable() override;
  // Points the target graphic back at this selectable (the UI walk keeps it current).
  void RefreshTintLink();

 protected:
  template <class V>
  void SelectableFields(V& v) {
    v("interactable", interactable);
    v("targetGraphic", target_graphic_);
    v("normalColor", normal_color);
    v("pressedColor", pressed_color);
    v("disabledColor", disabled_color);
  }

 private:
  void Unlink();

  Ref<Graphic> target_graphic_;
  Ref<Graphic> linked_;  // the graphic whose tinted_by_ names this
  bool pressed_ = false;
};

class Button : public Selectable {
  SW_COMPONENT(Button)

  // Scene bindings and code listeners (AddListener, RemoveListener, RemoveAllListeners).
  EventSlot on_click;

  // Calls the click listeners when the button is interactable; otherwise does nothing.
  void Click();
  void PointerUp(Vec2 px, bool over_this) override;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v("onClick", on_click);
  }
};

}  // namespace engine::ui
