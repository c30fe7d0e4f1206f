// A demonstration panel for cloud preferences: a name field, a volume slider, three level
// buttons and a "buy 500 coins" button, saved and loaded through CloudPrefs either as separate
// keys or as one UserData JSON under "myAppKey".
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

class UIBindings : public engine::Behaviour {
  SW_COMPONENT(UIBindings)

  static constexpr const char* CLOUD_KEY = "myAppKey";

  bool saveViaJson = false;
  engine::Ref<engine::ui::Button> cloudLoadButton, cloudSaveButton, buy500CoinsButton, lvl1Button, lvl2Button,
      lvl3Button;
  engine::Ref<engine::ui::InputField> nameField;
  engine::Ref<engine::ui::Slider> volumeSlider;
  bool isPurchased500Coins = false;
  int levelPressed = 1;

  template <class V>
  void Fields(V& v) {
    v("saveViaJson", saveViaJson);
    v("cloudLoadButton", cloudLoadButton);
    v("cloudSaveButton", cloudSaveButton);
    v("buy500CoinsButton", buy500CoinsButton);
    v("lvl1Button", lvl1Button);
    v("lvl2Button", lvl2Button);
    v("lvl3Button", lvl3Button);
    v("nameField", nameField);
    v("volumeSlider", volumeSlider);
  }

  void Start() override;

  void level1Pressed() { LevelPressed(1); }
  void level2Pressed() { LevelPressed(2); }
  void level3Pressed() { LevelPressed(3); }
  void Buy500Coins();
  void cloudSave();
  void cloudLoad();

 private:
  void LevelPressed(int level);
  // Presses level button 1, 2 or 3; any other number presses none.
  void PressLevel(int level);
};

void RegisterUIBindingsType();
