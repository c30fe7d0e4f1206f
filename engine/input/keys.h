// Key names: the one vocabulary for keyboard keys, mouse buttons and gamepad buttons, so a
// binding, a script line and an on-screen button all name a key the same way.
#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

namespace engine::input {

// Keyboard: "A".."Z", "0".."9", "Space", "Escape", "Tab", "Return", "Backspace", "LeftShift",
// "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "Up", "Down", "Left",
// "Right", "F1".."F12", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "CapsLock",
// "Minus", "Equals", "LeftBracket", "RightBracket", "Semicolon", "Apostrophe", "Comma", "Period",
// "Slash", "Backslash", "Grave", "Keypad0".."Keypad9", "KeypadEnter".
// Mouse: "MouseLeft", "MouseMiddle", "MouseRight", "MouseX1", "MouseX2".
// Gamepad: "PadA", "PadB", "PadX", "PadY", "PadBack", "PadGuide", "PadStart", "PadLeftStick",
// "PadRightStick", "PadLeftShoulder", "PadRightShoulder", "PadUp", "PadDown", "PadLeft", "PadRight".
// Lookups ignore case and accept a few aliases ("Enter", "Esc", "UpArrow", "Alpha1" ...).
const std::vector<std::string_view>& KeyNames();

// The canonical spelling of a key name, or empty when it names no key.
std::string_view CanonicalKeyName(std::string_view name);

// Keyboard keys by physical position (so W-A-S-D stays put on any layout); empty when unnamed.
std::string_view KeyNameForScancode(SDL_Scancode code);
std::string_view KeyNameForMouseButton(int sdl_button);  // SDL_BUTTON_LEFT ...
std::string_view KeyNameForPadButton(int sdl_button);    // SDL_CONTROLLER_BUTTON_A ...

}  // namespace engine::input
