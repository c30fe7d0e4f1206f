// Action map: named axes and buttons bound to keys, mouse motion and gamepad axes, so keyboard,
// mouse, gamepad and on-screen controls all drive the same game actions.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

// Dead-zoned gamepad axes. Sticks are -1..1 with +1 right and up; triggers 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
constexpr int kGamepadAxisCount = 6;

enum class MouseAxis { X, Y };

// One contribution to an axis.
struct AxisPart {
  enum class Kind { Keys, Gamepad, Mouse };
  Kind kind = Kind::Keys;
  std::string positive, negative;  // Keys: held adds +1 / -1 (either may be empty)
  GamepadAxis pad = GamepadAxis::LeftX;
  MouseAxis mouse = MouseAxis::X;
  float scale = 1;                  // Gamepad: times the axis; Mouse: per pixel of motion this frame
  bool only_when_captured = false;  // Mouse: counts only while the mouse is captured
};

// A key that holds a button action.
struct ButtonPart {
  std::string key;
  bool only_when_captured = false;  // e.g. the left mouse button, which otherwise clicks the UI
};

class ActionMap {
 public:
  // The game's bindings:
  //   MoveForward  W/S, Up/Down, PadUp/PadDown, left stick Y
  //   MoveRight    D/A, Right/Left, PadRight/PadLeft, left stick X
  //   LookX/LookY  mouse motion while captured (0.1 per pixel, unbounded), right stick
  //   Steer        D/A, Right/Left, PadRight/PadLeft, left stick X
  //   Throttle     W, Up, right trigger (0..1)
  //   Brake        S, Down, left trigger (0..1)
  //   Interact     E, PadA, left mouse button while captured
  //   Pause        Escape, PadStart
  //   Flashlight   F, PadX
  //   CarDoor      G, PadY
  //   Handbrake    Space, PadB
  //   Submit       Return, KeypadEnter, PadA
  //   Cancel       Escape, PadB
  //   Objective    O
  //   Headlights   H
  //   Sprint       LeftShift, left stick press; Crouch C, LeftControl
  static ActionMap Defaults();

  // Rebinds the keyboard and mouse keys of actions from a bindings table (the player's
  // "KeyBindings" preference; format in docs/key-bindings.md): entries "Name=binding,binding"
  // separated by ';' or new lines. A button's binding is a key; an axis's is "Positive/Negative"
  // (either side may be empty). An entry replaces the action's key bindings and keeps its gamepad
  // stick, trigger and mouse-motion bindings and its "Pad..." keys. Only actions that exist can be
  // rebound. Returns how many entries were applied; each faulty entry or key is logged and skipped.
  int ApplyBindings(std::string_view table);
  // The table that gives the current keyboard and mouse keys back (for a settings screen).
  std::string BindingsTable() const;

  void AddAxisKeys(const std::string& axis, std::string_view positive, std::string_view negative);
  void AddAxisGamepad(const std::string& axis, GamepadAxis pad, float scale = 1);
  void AddAxisMouse(const std::string& axis, MouseAxis mouse, float scale, bool only_when_captured = true);
  void AddButtonKey(const std::string& button, std::string_view key, bool only_when_captured = false);
  // Removes the axis or button of this name with all its bindings.
  void Remove(std::string_view name);

  const std::vector<AxisPart>* FindAxis(std::string_view name) const;
  const std::vector<ButtonPart>* FindButton(std::string_view name) const;
  std::vector<std::string> AxisNames() const;
  std::vector<std::string> ButtonNames() const;

 private:
  std::map<std::string, std::vector<AxisPart>, std::less<>> axes_;
  std::map<std::string, std::vector<ButtonPart>, std::less<>> buttons_;
};

}  // namespace engine::input
