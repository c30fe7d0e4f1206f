// The settings' key screen: one row per action a player is likely to move (the flashlight, the
// car door, the headlights...), each showing its keys. Choosing a row waits for the next key;
// that key replaces the action's keyboard keys at once and the whole table is kept in the
// preference store ("KeyBindings", read again when the window opens). Escape keeps the old keys.
// Gamepad buttons and mouse bindings are left as they are.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::input {
class ActionMap;
}
namespace engine::ui {
class TextLabel;
}

class KeyBindingsScreen : public engine::Behaviour {
  SW_COMPONENT(KeyBindingsScreen)

  std::vector<std::string> actions;                           // button actions, in row order
  std::vector<engine::Ref<engine::ui::TextLabel>> keyLabels;  // each row's keys
  engine::Ref<engine::ui::TextLabel> prompt;
  std::string waitingText = "Press the new key (Escape keeps the old one)";

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Waits for the key of row `row` (0 for the first).
  void Listen(int row);
  // Every key back to the game's own, and the stored table cleared.
  void ResetToDefaults();
  // Writes each row's keys and the prompt.
  void Refresh();

  bool listening() const { return listening_ >= 0; }
  // The keyboard and mouse keys of a button action, as shown on its row ("F", "C, LeftControl").
  static std::string KeysOf(const engine::input::ActionMap& map, const std::string& action);

  template <class V>
  void Fields(V& v) {
    v("actions", actions);
    v("keyLabels", keyLabels);
    v("prompt", prompt);
    v("waitingText", waitingText);
  }

 private:
  void Rebind(const std::string& key);
  int listening_ = -1;
  bool armed_ = false;  // the press that chose the row is not taken as the new key
};
