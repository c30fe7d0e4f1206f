// Input state: SDL event translation, per-frame key edges, pointer events, gamepad hot-plug and
// dead zones, and action evaluation.
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::input {

// SDL events, injected input and on-screen controls are gathered here into one state that game
// code queries by key or by action. Keys, mouse buttons, pad buttons and virtual keys all end in
// SetKey, which keeps one bit per source for each name. BeginFrame has to run before a frame's
// events are fed in, because it clears the edges, motion, wheel, text and pointer events that they
// build up. Key queries read this state directly; axis and button queries go through the bindings
// in actions_ and combine it with pad axes, mouse motion and virtual axes.
Input::Input() = default;

Input::~Input() {
  // Controllers are closed before the subsystem they belong to is shut down, and that only if
  // OpenGamepads started it. Injected pads have no controller to close.
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  if (owns_controller_subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// ---- frame ---------------------------------------------------------------------------------

void Input::BeginFrame() {
  ++frames_begun_;
  // Only the edges are cleared; sources stays, so a held key remains held without a new event.
  for (auto& [name, key] : keys_) key.pressed = key.released = key.repeated = false;
  mouse_delta_ = {};
  wheel_ = {};
  text_.clear();
  pointer_events_.clear();
  // A lifted touch stays readable for the rest of its frame and is removed here. This has to come
  // before the loop below, which would turn it back into a resting touch.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = {};
  }
}

void Input::SetWindowSize(int width, int height) {
  // Sizes of zero or less are ignored, so finger positions keep scaling by the last usable size.
  if (width > 0 && height > 0) {
    window_width_ = width;
    window_height_ = height;
  }
}

void Input::HandleSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      std::string_view name = KeyNameForScancode(e.key.keysym.scancode);
      if (name.empty()) break;
      // An auto-repeat marks only repeated; pressed stays reserved for the real press.
      if (e.type == SDL_KEYDOWN && e.key.repeat) {
        keys_[std::string(name)].repeated = true;
      } else {
        SetKey(name, kKeyboard, e.type == SDL_KEYDOWN);
      }
      break;
    }
    case SDL_TEXTINPUT:  // SDL starts text input by default on desktops; only ours counts
      if (text_active_) text_ += e.text.text;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a touch; the touch itself counts
      mouse_position_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      // Summed, since several motion events can arrive in one frame. The relative values are used
      // because they keep reporting motion while the mouse is captured and its cursor stands
      // still.
      mouse_delta_ =
          mouse_delta_ + Vec2{static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
      pointer_events_.push_back({0, mouse_position_, PointerPhase::Move});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      mouse_position_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      MouseButtonEvent(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // SDL reports flipped (natural) scrolling with the sign reversed; the factor turns it back.
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      wheel_ = wheel_ + Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window: 0.5 in a window 1280 wide becomes
      // 640.
      Vec2 at{e.tfinger.x * static_cast<float>(window_width_),
              e.tfinger.y * static_cast<float>(window_height_)};
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                  : TouchPhase::Moved;
      TouchEvent(e.tfinger.fingerId, at, phase);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For this event which is a device index, whereas for the removal and the button and axis
      // events it is an instance id. The two must not be mixed; PadAdded does the conversion.
      PadAdded(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      PadRemoved(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      PadButtonEvent(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      PadAxisEvent(e.caxis.which, e.caxis.axis, e.caxis.value);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetWindowSize(e.window.data1, e.window.data2);
      // Key and button releases may go to another window once focus is lost, which would leave
      // keys stuck down. Pad and virtual keys are not affected.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(kKeyboard | kMouse);
      break;
    default:
      break;
  }
}

// ---- keys ----------------------------------------------------------------------------------

void Input::SetKey(std::string_view key, Source source, bool down) {
  auto it = keys_.find(key);
  if (it == keys_.end()) it = keys_.emplace(std::string(key), KeyState{}).first;
  KeyState& k = it->second;
  // Edges come from the union of all sources. If W is held on the keyboard and by an on-screen
  // control, letting go of one clears its bit but sets no released edge; only the last one to let
  // go does.
  bool was = k.sources != 0;
  k.sources = down ? (k.sources | source) : (k.sources & ~source);
  bool is = k.sources != 0;
  if (!was && is) {
    k.pressed = true;
    // Remembered at the moment of the press, so AnyButtonKey can later tell a press made during
    // capture from one that came before it.
    k.pressed_captured = captured_;
  }
  // pressed is not cleared here, so a tap that starts and ends within one frame shows both edges.
  if (was && !is) k.released = true;
}

void Input::ReleaseAll(uint8_t sources) {
  for (auto& [name, k] : keys_) {
    // Keys not held by these sources are skipped, so a key that is already up gets no second
    // released edge.
    if (!(k.sources & sources)) continue;
    k.sources &= static_cast<uint8_t>(~sources);
    if (k.sources == 0) k.released = true;
  }
}

const Input::KeyState* Input::FindKey(std::string_view key) const {
  std::string_view canonical = CanonicalKeyName(key);
  // A name without a canonical form is looked up as written, which finds names made by
  // SetVirtualKey. The warning follows only if that fails too; a known key that was never used
  // returns null silently.
  auto it = keys_.find(canonical.empty() ? key : canonical);
  if (it != keys_.end()) return &it->second;
  if (canonical.empty() && !key.empty()) WarnOnce("Input: unknown key \"" + std::string(key) + "\"");
  return nullptr;
}

bool Input::Held(std::string_view key) const {
  const KeyState* k = FindKey(key);
  return k && k->sources != 0;
}

bool Input::PressedThisFrame(std::string_view key) const {
  const KeyState* k = FindKey(key);
  return k && k->pressed;
}

bool Input::ReleasedThisFrame(std::string_view key) const {
  const KeyState* k = FindKey(key);
  return k && k->released;
}

bool Input::PressedOrRepeated(std::string_view key) const {
  const KeyState* k = FindKey(key);
  return k && (k->pressed || k->repeated);
}

void Input::SetVirtualKey(std::string_view key, bool down) {
  // No caller passes an empty name to SetKey, so an empty side of an axis binding never matches a
  // key.
  if (key.empty()) return;
  std::string_view canonical = CanonicalKeyName(key);
  // Names outside the key table are stored as given. AnyButtonKey looks up the button's own name
  // among the keys, so an on-screen control can drive an action by holding a virtual key named
  // after it.
  SetKey(canonical.empty() ? key : canonical, kVirtual, down);
}

void Input::ReleaseVirtualKeys() { ReleaseAll(kVirtual); }

bool Input::InjectKey(std::string_view key, bool down) {
  std::string_view canonical = CanonicalKeyName(key);
  if (canonical.empty()) return false;
  // Injected keys share the keyboard's source bit, so losing window focus releases them too.
  SetKey(canonical, kKeyboard, down);
  return true;
}

void Input::WarnOnce(const std::string& what) const {
  // insert reports true only for a new text. Queries typically run every frame, so an unknown name
  // would otherwise flood the log.
  if (warned_.insert(what).second) LogWarning(what);
}

// ---- mouse and text ------------------------------------------------------------------------

void Input::MouseButtonEvent(int sdl_button, bool down) {
  std::string_view name = KeyNameForMouseButton(sdl_button);
  if (!name.empty()) SetKey(name, kMouse, down);
  // Every named button acts as a key, but only the left one also becomes a pointer event, as
  // pointer 0.
  if (sdl_button == SDL_BUTTON_LEFT)
    pointer_events_.push_back({0, mouse_position_, down ? PointerPhase::Down : PointerPhase::Up});
}

void Input::SetMouseCaptured(bool captured) {
  // The flag follows the request even without SDL video, so bindings that need capture also work
  // in a run without a window.
  captured_ = captured;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0)
    LogWarning(std::string("Input: cannot capture the mouse: ") + SDL_GetError());
}

void Input::StartTextInput() {
  text_active_ = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void Input::StopTextInput() {
  text_active_ = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

void Input::InjectMouseMove(Vec2 position) {
  // The motion is the distance from the old position, so it has to be computed before the position
  // is replaced: from (100, 50) to (110, 45) adds (10, -5).
  mouse_delta_ = mouse_delta_ + (position - mouse_position_);
  mouse_position_ = position;
  pointer_events_.push_back({0, mouse_position_, PointerPhase::Move});
}

// Adds motion without moving the pointer or producing a pointer event.
void Input::InjectMouseMotion(Vec2 delta) { mouse_delta_ = mouse_delta_ + delta; }

void Input::InjectMouseButton(MouseButton button, bool down) {
  // The cast relies on MouseButton having the same values as SDL's button numbers.
  MouseButtonEvent(static_cast<int>(button), down);
}

void Input::InjectMouseWheel(Vec2 clicks) { wheel_ = wheel_ + clicks; }

// Unlike SDL's text events, injected text is taken whether or not text input is active.
void Input::InjectText(std::string_view utf8) { text_ += utf8; }

// ---- touches -------------------------------------------------------------------------------

void Input::TouchEvent(int64_t finger, Vec2 position, TouchPhase phase) {
  // Ended touches are passed over because they linger until the next BeginFrame; a finger id that
  // lands again in the same frame starts a new touch.
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.finger == finger && t.phase != TouchPhase::Ended; });
  if (phase == TouchPhase::Began || it == touches_.end()) {
    if (phase != TouchPhase::Began) return;                   // a move or lift of a finger we never saw land
    if (it != touches_.end()) it->phase = TouchPhase::Ended;  // a repeated landing ends the old touch
    Touch t;
    t.finger = finger;
    // The pointer number belongs to one landing, not to the finger, so a finger that lands twice
    // is seen as two pointers. 0 is taken by the mouse.
    t.pointer = next_pointer_++;
    if (next_pointer_ <= 0) next_pointer_ = 1;
    t.position = position;
    touches_.push_back(t);
    pointer_events_.push_back({t.pointer, position, PointerPhase::Down});
    return;
  }
  // The delta adds up all moves of the frame and needs the old position, so it is updated first.
  it->delta = it->delta + (position - it->position);
  it->position = position;
  if (phase == TouchPhase::Ended) {
    it->phase = TouchPhase::Ended;
    pointer_events_.push_back({it->pointer, position, PointerPhase::Up});
  } else {
    // A touch that lands and moves in one frame stays Began, so code that looks once per frame
    // does not miss the landing.
    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    pointer_events_.push_back({it->pointer, position, PointerPhase::Move});
  }
}

void Input::InjectTouch(int64_t finger, Vec2 position, TouchPhase phase) {
  // TouchEvent treats anything other than a landing or a lift as a move, so a resting touch must
  // not reach it.
  if (phase == TouchPhase::Stationary) return;
  TouchEvent(finger, position, phase);
}

// ---- gamepads ------------------------------------------------------------------------------

bool Input::OpenGamepads() {
  if (!owns_controller_subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      LogWarning(std::string("Input: gamepads unavailable: ") + SDL_GetError());
      return false;
    }
    owns_controller_subsystem_ = true;
  }
  // Opens the pads that are already plugged in. SDL may also send an added event for them, which
  // PadAdded ignores once the controller is open.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) PadAdded(i);
  return true;
}

void Input::PadAdded(int device_index) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  // Device indices shift as pads come and go; the instance id stays the same while the pad is
  // connected, so it is the key in pads_.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  // An entry can exist without a controller, since button and axis events create one on demand;
  // such an entry still gets its controller here.
  if (id < 0 || (pads_.count(id) && pads_[id].controller)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (!controller) {
    LogWarning(std::string("Input: cannot open gamepad: ") + SDL_GetError());
    return;
  }
  pads_[id].controller = controller;
  const char* name = SDL_GameControllerName(controller);
  Log(std::string("Input: gamepad connected: ") + (name ? name : "unnamed"));
}

void Input::PadRemoved(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  // The buttons are copied first and merged only after the erase, so the lost pad no longer
  // counts. Its keys are released unless another pad still holds them.
  uint32_t held = it->second.buttons;
  if (it->second.controller) SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    if (held & (1u << b)) MergePadButton(b);
  Log("Input: gamepad disconnected");
}

void Input::PadButtonEvent(SDL_JoystickID id, int sdl_button, bool down) {
  // The range check also keeps the shift below within the 32 bits of the mask.
  if (sdl_button < 0 || sdl_button >= SDL_CONTROLLER_BUTTON_MAX) return;
  Pad& pad = pads_[id];
  uint32_t bit = 1u << sdl_button;
  pad.buttons = down ? (pad.buttons | bit) : (pad.buttons & ~bit);
  MergePadButton(sdl_button);
}

// A pad button is down while any pad holds it.
void Input::MergePadButton(int sdl_button) {
  std::string_view name = KeyNameForPadButton(sdl_button);
  if (name.empty()) return;
  bool any = false;
  for (const auto& [pad_id, pad] : pads_) any = any || (pad.buttons & (1u << sdl_button));
  // All pads share the one gamepad source bit, so the combined result is passed on; one pad's
  // release alone would let go of a button another pad still holds.
  SetKey(name, kGamepad, any);
}

void Input::PadAxisEvent(SDL_JoystickID id, int sdl_axis, int16_t value) {
  // The range is uneven: -32768 / 32767 is slightly below -1 and is cut to -1.
  float v = std::max(-1.0f, static_cast<float>(value) / 32767.0f);
  float* raw = pads_[id].raw;
  switch (sdl_axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      raw[static_cast<int>(GamepadAxis::LeftX)] = v;
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:  // SDL's y grows downward
      raw[static_cast<int>(GamepadAxis::LeftY)] = -v;
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      raw[static_cast<int>(GamepadAxis::RightX)] = v;
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      raw[static_cast<int>(GamepadAxis::RightY)] = -v;
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      raw[static_cast<int>(GamepadAxis::LeftTrigger)] = std::max(0.0f, v);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      raw[static_cast<int>(GamepadAxis::RightTrigger)] = std::max(0.0f, v);
      break;
    default:
      break;
  }
}

void Input::InjectGamepadAxis(GamepadAxis axis, float value) {
  int a = static_cast<int>(axis);
  if (a < 0 || a >= kGamepadAxisCount || !std::isfinite(value)) return;
  bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
  // The value stays until another is injected for this axis. It lives in a pad entry of its own
  // and competes with real pads in GamepadAxisValue.
  pads_[kInjectedPad].raw[a] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

int Input::GamepadCount() const {
  int n = 0;
  // Entries without an open controller, such as the injected one, are not counted.
  for (const auto& [id, pad] : pads_) n += pad.controller ? 1 : 0;
  return n;
}

void Input::SetGamepadDeadZone(float stick, float trigger) {
  // The 0.95 limit keeps 1 - zone, the divisor in PadAxis, above zero.
  stick_dead_zone_ = std::clamp(stick, 0.0f, 0.95f);
  trigger_dead_zone_ = std::clamp(trigger, 0.0f, 0.95f);
}

float Input::PadAxis(const Pad& pad, GamepadAxis axis) const {
  // Stretches what lies beyond the zone back to 0..1, so values start from 0 at its edge instead
  // of jumping: with a zone of 0.2, 0.6 becomes 0.4 / 0.8 = 0.5.
  auto rescale = [](float magnitude, float zone) {
    return magnitude <= zone ? 0.0f : std::min(1.0f, (magnitude - zone) / (1.0f - zone));
  };
  int a = static_cast<int>(axis);
  if (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger)
    return rescale(pad.raw[a], trigger_dead_zone_);
  // The stick's two axes share one round dead zone, so a diagonal push is not cut to an axis.
  int x = axis == GamepadAxis::LeftX || axis == GamepadAxis::LeftY ? static_cast<int>(GamepadAxis::LeftX)
                                                                   : static_cast<int>(GamepadAxis::RightX);
  // Reading raw[x + 1] needs each stick's Y to follow its X directly in GamepadAxis.
  float length = std::hypot(pad.raw[x], pad.raw[x + 1]);
  if (length <= stick_dead_zone_) return 0;
  // The direction is kept and only the length rescaled: (0.36, 0.48) has length 0.6, which a zone
  // of 0.2 turns into 0.5, giving (0.3, 0.4). The return above also rules out a division by zero.
  return pad.raw[a] / length * rescale(length, stick_dead_zone_);
}

float Input::GamepadAxisValue(GamepadAxis axis) const {
  float best = 0;
  for (const auto& [id, pad] : pads_) {
    float v = PadAxis(pad, axis);
    // The strongest deflection wins with its sign; pads are not added up, so an idle pad does not
    // disturb the one in use.
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

// ---- actions -------------------------------------------------------------------------------

float Input::GetAxisMotion(std::string_view axis) const {
  // The same mouse sum as in GetAxis, but an unknown axis gives 0 without a warning.
  const std::vector<AxisPart>* parts = actions_.FindAxis(axis);
  float mouse = 0;
  if (parts)
    for (const AxisPart& part : *parts)
      if (part.kind == AxisPart::Kind::Mouse && (!part.only_when_captured || captured_))
        mouse += (part.mouse == MouseAxis::X ? mouse_delta_.x : mouse_delta_.y) * part.scale;
  return mouse;
}

float Input::GetAxis(std::string_view axis, float* motion) const {
  if (motion) *motion = 0;
  const std::vector<AxisPart>* parts = actions_.FindAxis(axis);
  auto virtual_it = virtual_axes_.find(axis);
  // A virtual axis is enough to make a name known, even if no binding has it.
  if (!parts && virtual_it == virtual_axes_.end()) {
    WarnOnce("Input: unknown axis \"" + std::string(axis) + "\"");
    return 0;
  }
  float bounded = virtual_it != virtual_axes_.end() ? virtual_it->second : 0.0f;
  float mouse = 0;
  auto held = [&](const std::string& key) {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second.sources != 0;
  };
  if (parts) {
    for (const AxisPart& part : *parts) {
      switch (part.kind) {
        case AxisPart::Kind::Keys:
          // Opposite keys held together cancel out.
          bounded += (held(part.positive) ? 1.0f : 0.0f) - (held(part.negative) ? 1.0f : 0.0f);
          break;
        case AxisPart::Kind::Gamepad:
          bounded += GamepadAxisValue(part.pad) * part.scale;
          break;
        case AxisPart::Kind::Mouse:
          if (!part.only_when_captured || captured_)
            mouse += (part.mouse == MouseAxis::X ? mouse_delta_.x : mouse_delta_.y) * part.scale;
          break;
      }
    }
  }
  // Handed out separately because mouse motion is a distance already covered this frame, while the
  // rest is a held deflection that a caller may scale by time. Subtracting it from the result
  // gives the bounded part.
  if (motion) *motion = mouse;
  // Only keys, sticks and the virtual axis are limited: a key at 1 plus a stick at 0.5 gives 1,
  // and 30 pixels at scale 0.1 add 3, for a result of 4.
  return std::clamp(bounded, -1.0f, 1.0f) + mouse;
}

void Input::SetVirtualAxis(std::string_view axis, float value) {
  // The value holds until it is set again, so an on-screen stick has to send 0 when let go. A
  // value that is not finite counts as 0.
  float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
  auto it = virtual_axes_.find(axis);
  if (it == virtual_axes_.end())
    virtual_axes_.emplace(std::string(axis), v);
  else
    it->second = v;
}

bool Input::AnyButtonKey(std::string_view button, bool (*test)(const KeyState&)) const {
  const std::vector<ButtonPart>* parts = actions_.FindButton(button);
  auto own = keys_.find(button);
  if (!parts && own == keys_.end()) {
    WarnOnce("Input: unknown button \"" + std::string(button) + "\"");
    return false;
  }
  if (own != keys_.end() && test(own->second)) return true;
  if (parts) {
    for (const ButtonPart& part : *parts) {
      if (part.only_when_captured && !captured_) continue;
      auto it = keys_.find(part.key);
      // The key must have been pressed during capture as well as being read during it, so a click
      // made on the UI just before capture does not trigger the action.
      if (it == keys_.end() || (part.only_when_captured && !it->second.pressed_captured)) continue;
      if (test(it->second)) return true;
    }
  }
  return false;
}

bool Input::GetButton(std::string_view button) const {
  return AnyButtonKey(button, [](const KeyState& k) { return k.sources != 0; });
}

bool Input::GetButtonDown(std::string_view button) const {
  // Edges are tested per key, not per action: with E held, pressing PadA reports Interact as
  // pressed again.
  return AnyButtonKey(button, [](const KeyState& k) { return k.pressed; });
}

bool Input::GetButtonUp(std::string_view button) const {
  // Likewise, letting go of one key reports a release although another may still hold the button
  // and keep GetButton true.
  return AnyButtonKey(button, [](const KeyState& k) { return k.released; });
}

void Input::Rumble(float low, float high, uint32_t ms) {
  auto strength = [](float v) {
    // Maps 0..1 to SDL's 16-bit strength, with 0.5 becoming 32767. NaN has to be caught before the
    // cast, since converting it to an integer is undefined.
    return static_cast<uint16_t>(std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) * 65535.0f : 0.0f);
  };
  // The strengths are recorded even when no controller is connected to play them.
  rumble_low_ = std::isfinite(low) ? std::clamp(low, 0.0f, 1.0f) : 0.0f;
  rumble_high_ = std::isfinite(high) ? std::clamp(high, 0.0f, 1.0f) : 0.0f;
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerRumble(pad.controller, strength(low), strength(high), ms);
}

}  // namespace engine::input
