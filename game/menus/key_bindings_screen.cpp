/*
 * Shows the keyboard keys of each action and lets the player replace them. Listen picks a row,
 * Update waits for a key and hands it to Rebind, which changes the live action map and saves its
 * table. listening_ holds the waiting row, or -1 when idle, and Refresh redraws the labels from
 * the map.
 */
#include "game/menus/key_bindings_screen.h"

#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/input/keys.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"

namespace {
constexpr const char* kBindingsKey = "KeyBindings";

bool IsPadOrMouse(std::string_view key) { return key.starts_with("Pad") || key.starts_with("Mouse"); }
}  // namespace

std::string KeyBindingsScreen::KeysOf(const engine::input::ActionMap& map, const std::string& action) {
  const auto* parts = map.FindButton(action);
  // An unknown action gives an empty text, while a known one without keyboard keys gives "-".
  if (!parts) return {};
  std::string out;
  for (const auto& p : *parts)
    if (!IsPadOrMouse(p.key)) out += (out.empty() ? "" : ", ") + p.key;
  return out.empty() ? "-" : out;
}

void KeyBindingsScreen::OnEnable() {
  listening_ = -1;
  Refresh();
}

void KeyBindingsScreen::OnDisable() { listening_ = -1; }

void KeyBindingsScreen::Refresh() {
  const engine::input::ActionMap& map = engine::input::GetInput().Actions();
  // A listening_ of -1 converts to the largest size_t, which no index reaches, so no row shows
  // dots while idle.
  for (size_t i = 0; i < keyLabels.size(); ++i)
    if (engine::ui::TextLabel* label = keyLabels[i].get())
      label->SetText(i == static_cast<size_t>(listening_) ? "..."
                     : i < actions.size()                 ? KeysOf(map, actions[i])
                                                          : std::string());
  if (engine::ui::TextLabel* p = prompt.get()) p->SetText(listening_ >= 0 ? waitingText : std::string());
}

void KeyBindingsScreen::Listen(int row) {
  if (row < 0 || row >= static_cast<int>(actions.size())) {
    engine::LogWarning("KeyBindingsScreen.Listen: no row " + std::to_string(row));
    return;
  }
  if (!engine::input::GetInput().Actions().FindButton(actions[static_cast<size_t>(row)])) {
    engine::LogWarning("KeyBindingsScreen.Listen: no button action named " +
                       actions[static_cast<size_t>(row)]);
    return;
  }
  listening_ = row;
  // Makes Update skip one call, so the key press that chose the row is not taken as the new key.
  armed_ = false;
  Refresh();
}

void KeyBindingsScreen::Update() {
  if (listening_ < 0) return;
  if (!armed_) {  // from the next frame on
    armed_ = true;
    return;
  }
  const engine::input::Input& in = engine::input::GetInput();
  for (std::string_view key : engine::input::KeyNames()) {
    if (IsPadOrMouse(key) || !in.PressedThisFrame(key)) continue;
    // Escape cancels the wait, so it cannot be assigned from this screen.
    if (key == "Escape") {
      listening_ = -1;
      Refresh();
    } else {
      Rebind(std::string(key));
    }
    // Stops at the first key found: Rebind has set listening_ to -1, and a second call would use
    // that as an index.
    return;
  }
}

void KeyBindingsScreen::Rebind(const std::string& key) {
  const std::string action = actions[static_cast<size_t>(listening_)];
  listening_ = -1;
  engine::input::ActionMap& map = engine::input::GetInput().Actions();
  // The action's mouse buttons stay with it; its keyboard keys become the one pressed.
  std::string entry = action + "=" + key;
  // For an action Use on E and MouseLeft, pressing F builds "Use=F,MouseLeft".
  if (const auto* parts = map.FindButton(action))
    for (const auto& p : *parts)
      if (p.key.starts_with("Mouse")) entry += "," + p.key;
  // The store is written only if the entry was applied; otherwise it keeps the previous table.
  if (map.ApplyBindings(entry) == 1) {
    engine::platform::PreferenceStore& prefs = engine::platform::Preferences();
    prefs.SetString(kBindingsKey, map.BindingsTable());
    prefs.Save();
  }
  Refresh();
}

void KeyBindingsScreen::ResetToDefaults() {
  listening_ = -1;
  engine::input::ActionMap& map = engine::input::GetInput().Actions();
  const engine::input::ActionMap defaults = engine::input::ActionMap::Defaults();
  // Only the keyboard and mouse keys go back; look sensitivity and the other settings stay.
  map.ApplyBindings(defaults.BindingsTable());
  engine::platform::PreferenceStore& prefs = engine::platform::Preferences();
  // Deleted rather than overwritten, so no custom table is left for a later run.
  prefs.DeleteKey(kBindingsKey);
  prefs.Save();
  Refresh();
}
