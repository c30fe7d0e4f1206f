// The number-plate panel: shows the car's plate and sells a new one for `namePrice` coins.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
class Button;
class InputField;
}  // namespace engine::ui

class ChangeNoPlate : public engine::Behaviour {
  SW_COMPONENT(ChangeNoPlate)

  int namePrice = 0;
  engine::Ref<engine::ui::TextLabel> NoPlateTxt;
  engine::Ref<engine::ui::Button> SetNameBtn;
  engine::Ref<engine::ui::InputField> _NameField;
  engine::Ref<engine::ui::TextLabel> lowCashTxt;

  // Buys the typed plate (the confirm button's action).
  void GetNameInputFieldHandler();
  void SetCarNumber();

  template <class V>
  void Fields(V& v) {
    v("namePrice", namePrice);
    v("NoPlateTxt", NoPlateTxt);
    v("SetNameBtn", SetNameBtn);
    v("_NameField", _NameField);
    v("lowCashTxt", lowCashTxt);
  }
};
