// Action map bookkeeping and the game's default bindings.
#include "engine/input/actions.h"

#include "engine/core/log.h"
#include "engine/input/keys.h"

namespace engine::input {
namespace {

// Bindings name keys by their canonical spelling; a misspelt key is reported, not bound silently.
std::string Key(std::string_view name, std::string_view action) {
  if (name.empty()) return {};
  std::string_view canonical = CanonicalKeyName(name);
  if (canonical.empty()) {
    LogWarning("Input: action \"" + std::string(action) + "\" binds unknown key \"" + std::string(name) +
               "\"");
    return std::string(name);
  }
  return std::string(canonical);
}

}  // namespace

ActionMap ActionMap::Defaults() {
  ActionMap m;
  m.AddAxisKeys("MoveForward", "W", "S");
  m.AddAxisKeys("MoveForward", "Up", "Down");
  m.AddAxisKeys("MoveForward", "PadUp", "PadDown");
  m.AddAxisGamepad("MoveForward", GamepadAxis::LeftY);
  for (const char* axis : {"MoveRight", "Steer"}) {
    m.AddAxisKeys(axis, "D", "A");
    m.AddAxisKeys(axis, "Right", "Left");
    m.AddAxisKeys(axis, "PadRight", "PadLeft");
    m.AddAxisGamepad(axis, GamepadAxis::LeftX);
  }
  // Mouse y grows downward; looking up is positive.
  m.AddAxisMouse("LookX", MouseAxis::X, 0.1f);
  m.AddAxisMouse("LookY", MouseAxis::Y, -0.1f);
  m.AddAxisGamepad("LookX", GamepadAxis::RightX);
  m.AddAxisGamepad("LookY", GamepadAxis::RightY);
  m.AddAxisKeys("Throttle", "W", "");
  m.AddAxisKeys("Throttle", "Up", "");
  m.AddAxisGamepad("Throttle", GamepadAxis::RightTrigger);
  m.AddAxisKeys("Brake", "S", "");
  m.AddAxisKeys("Brake", "Down", "");
  m.AddAxisGamepad("Brake", GamepadAxis::LeftTrigger);

  m.AddButtonKey("Interact", "E");
  m.AddButtonKey("Interact", "PadA");
  m.AddButtonKey("Interact", "MouseLeft", true);
  m.AddButtonKey("Pause", "Escape");
  m.AddButtonKey("Pause", "PadStart");
  m.AddButtonKey("Flashlight", "F");
  m.AddButtonKey("Flashlight", "PadX");
  m.AddButtonKey("CarDoor", "G");
  m.AddButtonKey("CarDoor", "PadY");
  m.AddButtonKey("Handbrake", "Space");
  m.AddButtonKey("Handbrake", "PadB");
  // Confirms the panel on screen (its OK button).
  m.AddButtonKey("Submit", "Return");
  m.AddButtonKey("Submit", "KeypadEnter");
  m.AddButtonKey("Submit", "PadA");
  // Closes the panel on screen without confirming it.
  m.AddButtonKey("Cancel", "Escape");
  m.AddButtonKey("Cancel", "PadB");
  // Shows the current objective again.
  m.AddButtonKey("Objective", "O");
  m.AddButtonKey("Headlights", "H");
  return m;
}

void ActionMap::AddAxisKeys(const std::string& axis, std::string_view positive, std::string_view negative) {
  AxisPart part;
  part.kind = AxisPart::Kind::Keys;
  part.positive = Key(positive, axis);
  part.negative = Key(negative, axis);
  axes_[axis].push_back(std::move(part));
}

void ActionMap::AddAxisGamepad(const std::string& axis, GamepadAxis pad, float scale) {
  AxisPart part;
  part.kind = AxisPart::Kind::Gamepad;
  part.pad = pad;
  part.scale = scale;
  axes_[axis].push_back(std::move(part));
}

void ActionMap::AddAxisMouse(const std::string& axis, MouseAxis mouse, float scale, bool only_when_captured) {
  AxisPart part;
  part.kind = AxisPart::Kind::Mouse;
  part.mouse = mouse;
  part.scale = scale;
  part.only_when_captured = only_when_captured;
  axes_[axis].push_back(std::move(part));
}

void ActionMap::AddButtonKey(const std::string& button, std::string_view key, bool only_when_captured) {
  buttons_[button].push_back({Key(key, button), only_when_captured});
}

void ActionMap::Remove(std::string_view name) {
  if (auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
  if (auto it = buttons_.find(name); it != buttons_.end()) buttons_.erase(it);
}

const std::vector<AxisPart>* ActionMap::FindAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

const std::vector<ButtonPart>* ActionMap::FindButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

std::vector<std::string> ActionMap::AxisNames() const {
  std::vector<std::string> out;
  for (const auto& [name, parts] : axes_) out.push_back(name);
  return out;
}

std::vector<std::string> ActionMap::ButtonNames() const {
  std::vector<std::string> out;
  for (const auto& [name, parts] : buttons_) out.push_back(name);
  return out;
}

}  // namespace engine::input
