// Selectables: interactability, tint of the target graphic, and buttons.
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui {

// Decides whether an element reacts to the pointer, which tint it shows and which graphic carries
// it. The tint link has two ends, linked_ here and tinted_by_ in the graphic, which are set and
// cleared together; disabling or destroying a selectable unlinks it, so no graphic keeps a pointer
// to a dead one.
Selectable::~Selectable() { Unlink(); }

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && scene_object() &&
         EffectiveGroupState(*scene_object()).interactable;
}

Graphic* Selectable::target_graphic() const {
  if (Graphic* g = target_graphic_.get()) return g;
  return scene_object() ? scene_object()->GetComponent<Graphic>() : nullptr;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  target_graphic_ = graphic;
  RefreshTintLink();
}

Color Selectable::CurrentTint() const {
  if (!IsInteractable()) return disabled_color;
  return pressed_ ? pressed_color : normal_color;
}

void Selectable::PointerDown(Vec2) { pressed_ = IsInteractable(); }

void Selectable::PointerUp(Vec2, bool) { pressed_ = false; }

void Selectable::OnEnable() { RefreshTintLink(); }

void Selectable::OnDisable() {
  pressed_ = false;
  Unlink();
}

void Selectable::RefreshTintLink() {
  Graphic* want = IsActiveAndEnabled() ? target_graphic() : nullptr;
  Graphic* have = linked_.get();
  if (have == want && (!want || want->tinted_by_ == this)) return;
  Unlink();
  // The first selectable to claim a graphic keeps it. A later one stays unlinked and tries again
  // at the next refresh.
  if (want && !want->tinted_by_) {
    want->tinted_by_ = this;
    linked_ = want;
  }
}

void Selectable::Unlink() {
  if (Graphic* g = linked_.get(); g && g->tinted_by_ == this) g->tinted_by_ = nullptr;
  linked_.reset();
}

void Button::Click() {
  if (!IsInteractable()) return;
  on_click.Invoke();
}

void Button::PointerUp(Vec2 px, bool over_this) {
  // Read first, because the base call clears the pressed state.
  const bool was_pressed = pressed();
  Selectable::PointerUp(px, over_this);
  if (was_pressed && over_this) Click();
}

}  // namespace engine::ui
