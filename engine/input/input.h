// Per-frame input state: keys (real and on-screen virtual ones alike), mouse, text typed, touches
// as pointer events, gamepads, and named actions over all of them.
//
// Each frame: BeginFrame(), then feed the frame's events (HandleSdlEvent from the window's pump,
// or the Inject calls from scripts and tests), then the frame reads. "This frame" means since the
// last BeginFrame, so a key pressed and released between two frames still reads as pressed once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/actions.h"
#include "engine/input/keys.h"

namespace engine::input {

enum class MouseButton { Left = SDL_BUTTON_LEFT, Middle = SDL_BUTTON_MIDDLE, Right = SDL_BUTTON_RIGHT };

// A press, move or release of the mouse's left button or of a finger, for UI hit testing.
enum class PointerPhase { Down, Move, Up };
struct PointerEvent {
  int pointer = 0;  // 0 the mouse, 1.. one per finger touch
  Vec2 position;    // pixels, origin top left
  PointerPhase phase = PointerPhase::Move;
};

enum class TouchPhase { Began, Moved, Stationary, Ended };
struct Touch {
  int64_t finger = 0;  // the device's finger id
  int pointer = 1;     // this touch's id in PointerEvent
  Vec2 position;       // pixels
  Vec2 delta;          // pixels moved this frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // ---- frame ----
  // Starts a frame: clears the per-frame presses, releases, text, wheel, motion and pointer events.
  void BeginFrame();
  // How many frames have begun on this input; tells one frame's presses from the next.
  uint64_t frames_begun() const { return frames_begun_; }
  // Feeds one event from the window's event pump (keys, mouse, text, touches, gamepads, window
  // size and focus; losing focus releases every real key and button).
  void HandleSdlEvent(const SDL_Event& event);
  // Size of the window in pixels, for turning touch positions into pixels.
  void SetWindowSize(int width, int height);

  // ---- keys: any name of KeyNames(), or any virtual key name ----
  // Real keys, mouse buttons, gamepad buttons and virtual keys of the same name read as one key.
  bool Held(std::string_view key) const;
  bool PressedThisFrame(std::string_view key) const;
  bool ReleasedThisFrame(std::string_view key) const;
  // Pressed, or repeated by the keyboard's auto-repeat (for Backspace in input fields).
  bool PressedOrRepeated(std::string_view key) const;
  // On-screen controls press and release virtual keys; they stay down until released.
  void SetVirtualKey(std::string_view key, bool down);
  void ReleaseVirtualKeys();

  // ---- mouse ----
  Vec2 MousePosition() const { return mouse_position_; }
  Vec2 MouseDelta() const { return mouse_delta_; }  // pixels this frame, y down
  Vec2 MouseWheel() const { return wheel_; }        // clicks this frame, y away from the user
  // Hides the cursor and reports relative motion only (mouse look). Without a window the flag
  // is kept but SDL is not called.
  void SetMouseCaptured(bool captured);
  bool MouseCaptured() const { return captured_; }

  // ---- text ----
  void StartTextInput();
  void StopTextInput();
  bool TextInputActive() const { return text_active_; }
  // UTF-8 typed this frame. Window text events count only between StartTextInput and
  // StopTextInput; InjectText always adds.
  const std::string& TextThisFrame() const { return text_; }

  // ---- touches and pointers ----
  // Touches down this frame and those that ended this frame (phase Ended).
  const std::vector<Touch>& Touches() const { return touches_; }
  // Mouse-left and finger presses, moves and releases this frame, in order.
  const std::vector<PointerEvent>& PointerEvents() const { return pointer_events_; }

  // ---- gamepads ----
  // Starts SDL's game controller support and opens every pad connected; later ones arrive
  // through HandleSdlEvent. Returns false (after logging) when SDL cannot start it.
  bool OpenGamepads();
  int GamepadCount() const;
  // The value after the dead zone, over every connected pad (the one pushed furthest wins).
  float GamepadAxisValue(GamepadAxis axis) const;
  // Sticks: radial dead zone, rescaled so the edge of the zone reads 0; triggers likewise.
  void SetGamepadDeadZone(float stick, float trigger = 0.1f);
  // Shakes every connected pad: low- and high-frequency motor strength 0..1 for `ms`
  // milliseconds (0 stops). Pads without motors ignore it. The last request is kept for tests.
  void Rumble(float low, float high, uint32_t ms);
  float last_rumble_low() const { return rumble_low_; }
  float last_rumble_high() const { return rumble_high_; }

  // ---- actions ----
  ActionMap& Actions() { return actions_; }
  const ActionMap& Actions() const { return actions_; }
  // The axis from its keys, gamepad axes and virtual value, clamped to -1..1, plus any mouse
  // motion bound to it (scaled, unclamped, so a fast flick turns faster). Unknown names read 0.
  float GetAxis(std::string_view axis) const { return GetAxis(axis, nullptr); }
  // The same, and its mouse motion part (GetAxisMotion) into `motion`, in one look-up.
  float GetAxis(std::string_view axis, float* motion) const;
  // Only the mouse motion part of GetAxis: a distance moved this frame, where the rest is a
  // value held (a look that turns by the held value turns per second of game time).
  float GetAxisMotion(std::string_view axis) const;
  // An on-screen stick or slider pushing an axis; stays until set again (0 to let go).
  void SetVirtualAxis(std::string_view axis, float value);
  // A button action is held when any of its keys is, or the virtual key of the action's own name
  // (so an on-screen button may press "Handbrake" directly).
  bool GetButton(std::string_view button) const;
  bool GetButtonDown(std::string_view button) const;
  bool GetButtonUp(std::string_view button) const;

  // ---- synthetic input for scripts and tests ----
  // Presses or releases a key as the keyboard would; false (and nothing changes) for a name that
  // is no key.
  bool InjectKey(std::string_view key, bool down);
  void InjectMouseMove(Vec2 position);  // to a position; the delta is the distance moved
  void InjectMouseMotion(Vec2 delta);   // relative motion only, as while captured
  void InjectMouseButton(MouseButton button, bool down);
  void InjectMouseWheel(Vec2 clicks);
  void InjectText(std::string_view utf8);
  void InjectTouch(int64_t finger, Vec2 position, TouchPhase phase);  // Began, Moved or Ended
  // A raw axis value (sticks -1..1 with +1 up, triggers 0..1) of a stand-in pad; the dead zone applies.
  void InjectGamepadAxis(GamepadAxis axis, float value);

 private:
  uint64_t frames_begun_ = 0;
  // Where a key is held from; a key is down while any of them holds it.
  enum Source : uint8_t { kKeyboard = 1, kVirtual = 2, kGamepad = 4, kMouse = 8 };
  struct KeyState {
    uint8_t sources = 0;
    bool pressed = false, released = false, repeated = false;
    // The mouse was captured when the key went down: a binding that counts only while captured
    // ignores a press made on the UI, even if the capture begins in the same frame.
    bool pressed_captured = false;
  };
  struct Pad {
    SDL_GameController* controller = nullptr;  // null for the injected stand-in
    float raw[kGamepadAxisCount] = {};
    uint32_t buttons = 0;  // bit per SDL_GameControllerButton
  };
  static constexpr SDL_JoystickID kInjectedPad = -1;

  void SetKey(std::string_view key, Source source, bool down);
  const KeyState* FindKey(std::string_view key) const;
  void ReleaseAll(uint8_t sources);
  void MouseButtonEvent(int sdl_button, bool down);
  void PadButtonEvent(SDL_JoystickID pad, int sdl_button, bool down);
  void MergePadButton(int sdl_button);
  void PadAxisEvent(SDL_JoystickID pad, int sdl_axis, int16_t value);
  void PadAdded(int device_index);
  void PadRemoved(SDL_JoystickID pad);
  float PadAxis(const Pad& pad, GamepadAxis axis) const;
  void TouchEvent(int64_t finger, Vec2 position, TouchPhase phase);
  void WarnOnce(const std::string& what) const;
  bool AnyButtonKey(std::string_view button, bool (*test)(const KeyState&)) const;

  std::map<std::string, KeyState, std::less<>> keys_;
  Vec2 mouse_position_, mouse_delta_, wheel_;
  bool captured_ = false;
  bool text_active_ = false;
  std::string text_;
  std::vector<Touch> touches_;
  std::vector<PointerEvent> pointer_events_;
  int next_pointer_ = 1;
  int window_width_ = 1280, window_height_ = 720;
  std::map<SDL_JoystickID, Pad> pads_;
  bool owns_controller_subsystem_ = false;
  float stick_dead_zone_ = 0.2f, trigger_dead_zone_ = 0.1f;
  float rumble_low_ = 0, rumble_high_ = 0;
  ActionMap actions_ = ActionMap::Defaults();
  std::map<std::string, float, std::less<>> virtual_axes_;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine::input
