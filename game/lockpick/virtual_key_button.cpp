/*
 * Mirrors a button's pressed state onto a virtual key, calling the input module only when that
 * state changes.
 */
#include "game/lockpick/virtual_key_button.h"

#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"
#include "engine/ui/selectable.h"

void VirtualKeyButton::Update() {
  auto* button = scene_object()->GetComponent<engine::ui::Selectable>();
  const bool down = button && button->IsInteractable() && button->pressed();
  if (down == down_ || key.empty()) return;
  down_ = down;
  engine::input::GetInput().SetVirtualKey(key, down);
}

void VirtualKeyButton::OnDisable() {
  // A key still held is let go here, or it would stay down.
  if (!down_) return;
  down_ = false;
  if (!key.empty()) engine::input::GetInput().SetVirtualKey(key, false);
}
