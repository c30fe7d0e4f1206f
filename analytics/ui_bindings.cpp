/*
 * Connects the panel's buttons to their handlers and carries its state to and from CloudPrefs.
 * Start hooks up the clicks; the level and purchase handlers then update levelPressed and
 * isPurchased500Coins, which cloudSave reads later. cloudLoad sends a stored level back through
 * the same path as a click, so field and buttons stay in step. saveViaJson picks the storage
 * layout for both directions, so a record saved in one mode is not looked up in the other.
 */
#include "analytics/ui_bindings.h"

#include "analytics/cloud_prefs.h"
#include "analytics/user_data.h"
#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"
#include "engine/scene_file/reflect.h"

namespace {
template <class F>
void Bind(const engine::Ref<engine::ui::Button>& button, UIBindings* self, F action) {
  // A button not linked in the scene is skipped. The listener holds the panel by plain pointer, so
  // it relies on the panel being alive whenever the button is clicked.
  if (button) button->on_click.AddListener([self, action] { (self->*action)(); });
}
}  // namespace

void UIBindings::Start() {
  Bind(buy500CoinsButton, this, &UIBindings::Buy500Coins);
  Bind(lvl1Button, this, &UIBindings::level1Pressed);
  Bind(lvl2Button, this, &UIBindings::level2Pressed);
  Bind(lvl3Button, this, &UIBindings::level3Pressed);
  Bind(cloudLoadButton, this, &UIBindings::cloudLoad);
  Bind(cloudSaveButton, this, &UIBindings::cloudSave);
}

void UIBindings::LevelPressed(int level) {
  levelPressed = level;
  const engine::Ref<engine::ui::Button>* buttons[] = {&lvl1Button, &lvl2Button, &lvl3Button};
  // Slot i holds the button for level i + 1. Level 2 disables the second button and enables the
  // first and third, so the chosen level is the one that cannot be pressed.
  for (int i = 0; i < 3; ++i)
    if (*buttons[i]) (*buttons[i])->SetInteractable(i + 1 != level);
}

void UIBindings::PressLevel(int level) {
  // Stored numbers arrive here unchecked. A record without a level yields 0, which leaves
  // levelPressed and the buttons as they were.
  if (level >= 1 && level <= 3) LevelPressed(level);
}

void UIBindings::Buy500Coins() {
  isPurchased500Coins = true;
  if (buy500CoinsButton) buy500CoinsButton->SetInteractable(false);
}

void UIBindings::cloudSave() {
  const float volume = volumeSlider ? volumeSlider->value() : 0.0f;
  if (saveViaJson) {
    UserData data;
    data.name = nameField ? nameField->text() : std::string();
    data.isPurchased_500Coins = isPurchased500Coins;
    data.LevelPlayed = levelPressed;
    data.volume = volume;
    CloudPrefs::SetString(CLOUD_KEY, data.ToJson());
  } else {
    CloudPrefs::SetInt("LEVEL_PLAYED", levelPressed);
    CloudPrefs::SetFloat("VOLUME", volume, false);
  }
}

void UIBindings::cloudLoad() {
  if (!saveViaJson) {
    if (nameField) nameField->SetText(CloudPrefs::GetString("USER_NAME"));
    PressLevel(CloudPrefs::GetInt("LEVEL_PLAYED"));
    if (volumeSlider) volumeSlider->SetValue(CloudPrefs::GetFloat("VOLUME"));
    return;
  }
  const std::string text = CloudPrefs::GetString(CLOUD_KEY);
  if (text.empty()) {
    engine::Log("Nothing Saved with this Key");
    return;
  }
  // Parsing finishes before the first widget is touched, so unreadable text leaves the panel
  // unchanged.
  const auto data = UserData::FromJson(text);
  if (!data) {
    engine::Log("Data Failed to Load");
    return;
  }
  engine::Log("Data Loaded");
  if (nameField) nameField->SetText(data->name);
  if (buy500CoinsButton) buy500CoinsButton->SetInteractable(false);
  PressLevel(data->LevelPlayed);
  if (volumeSlider) volumeSlider->SetValue(data->volume);
}

void RegisterUIBindingsType() {
  engine::scene_file::RegisterComponent<UIBindings>()
      .Op("level1Pressed", &UIBindings::level1Pressed)
      .Op("level2Pressed", &UIBindings::level2Pressed)
      .Op("level3Pressed", &UIBindings::level3Pressed)
      .Op("Buy500Coins", &UIBindings::Buy500Coins)
      .Op("cloudSave", &UIBindings::cloudSave)
      .Op("cloudLoad", &UIBindings::cloudLoad);
}
