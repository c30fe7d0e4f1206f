// What the number-plate field accepts, kept beside the panel as scene data: the characters a
// plate can carry (letters typed in lower case become capitals), and the Buy button usable only
// while the field holds something other than spaces. Enter buys, Escape closes the panel.
// The buy operation itself still checks nothing; these rules only shape what reaches it.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class Button;
class InputField;
}  // namespace engine::ui

class PlateRules : public engine::Behaviour {
  SW_COMPONENT(PlateRules)

  engine::Ref<engine::ui::InputField> field;
  engine::Ref<engine::ui::Button> buyButton;
  engine::Ref<engine::ui::Button> closeButton;
  std::string allowedCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789- ";

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // `text` with lower-case letters raised and every character not allowed dropped.
  std::string Clean(const std::string& text) const;
  // Whether `text` would make a plate: at least one character that is not a space.
  static bool Buyable(const std::string& text);

  template <class V>
  void Fields(V& v) {
    v("field", field);
    v("buyButton", buyButton);
    v("closeButton", closeButton);
    v("allowedCharacters", allowedCharacters);
  }

 private:
  void Apply();

  // The field listened to while enabled, so typed text is checked at once, not a frame later.
  engine::Ref<engine::ui::InputField> listened_;
  int listener_ = 0;
};
