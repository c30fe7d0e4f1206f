// Input state across frames: key edges, virtual keys, SDL events, text, touches, gamepads,
// and the action axes and buttons built on them.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::input {
namespace {

// Drives an Input object by hand, with made-up SDL events and its Inject and SetVirtual calls, and
// checks what keys, text, pointers, axes and buttons then read. Each simulated frame follows one
// order: BeginFrame, which ends the previous frame's edges, text and motion, then the events, then
// the reads. Held state carries over between frames, so checks within a test depend on those
// before them. The helpers here fill in just the SDL fields the tests need and leave the rest
// zero.
SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// Takes the axis as -1..1 and scales it to SDL's signed 16-bit range: 0.6 becomes 19660. The pad
// id is only a number here; no device is opened for it.
SDL_Event PadAxisEvent(SDL_JoystickID pad, SDL_GameControllerAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value * 32767);
  return e;
}

// The pad id matters because the same button may be held on several pads at once.
SDL_Event PadButtonEvent(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// Bundles the three questions about a key so that one comparison checks them all, and a failure
// shows the whole state.
struct KeyRead {
  bool held, pressed, released;
  bool operator==(const KeyRead&) const = default;
};
// Lets GoogleTest print readable values instead of raw bytes when a comparison fails.
std::ostream& operator<<(std::ostream& os, const KeyRead& r) {
  return os << "held " << r.held << " pressed " << r.pressed << " released " << r.released;
}
KeyRead Read(const Input& in, const char* key) {
  return {in.Held(key), in.PressedThisFrame(key), in.ReleasedThisFrame(key)};
}

// Each row is one frame: what happens to the key during it, and what the frame then reads.
TEST(InputKeys, EdgesAcrossFrames) {
  // Tap stands for a press and a release within the same frame.
  enum Event { None, Down, Up, Tap };
  struct Frame {
    Event event;
    KeyRead expect;
  };
  const std::vector<Frame> frames = {
      {None, {false, false, false}},
      {Down, {true, true, false}},
      {None, {true, false, false}},
      {Down, {true, false, false}},  // a second down while held is no new press
      {Up, {false, false, true}},
      {None, {false, false, false}},
      {Up, {false, false, false}},  // releasing a key that is up is no release
      {Tap, {false, true, true}},   // down and up between two frames still shows once
      {None, {false, false, false}},
  };
  // One Input lives through all rows, so each expectation builds on the rows above it and they
  // cannot be reordered.
  Input in;
  for (size_t f = 0; f < frames.size(); ++f) {
    in.BeginFrame();
    // The press is sent before the release; for a Tap this order leaves the key up with both edges
    // set.
    if (frames[f].event == Down || frames[f].event == Tap) in.InjectKey("W", true);
    if (frames[f].event == Up || frames[f].event == Tap) in.InjectKey("W", false);
    EXPECT_EQ(Read(in, "W"), frames[f].expect) << "frame " << f;
  }
}

TEST(InputKeys, NamesIgnoreCaseAndAcceptAliases) {
  Input in;
  in.BeginFrame();
  EXPECT_TRUE(in.InjectKey("leftshift", true));
  // An alias: the key is read back below under the name Return.
  EXPECT_TRUE(in.InjectKey("Enter", true));
  EXPECT_TRUE(in.InjectKey("f11", true));
  EXPECT_TRUE(in.Held("LeftShift"));
  EXPECT_TRUE(in.Held("Return"));
  EXPECT_TRUE(in.PressedThisFrame("F11"));
  // The two shift keys stay separate; pressing the left one does not count for the right.
  EXPECT_FALSE(in.Held("RightShift"));
}

TEST(InputKeys, EveryNamedKeyCanBeInjectedAndUnknownNamesAreRefused) {
  Input in;
  const std::vector<std::string> names = {"W",     "A",      "S",         "D",         "Space", "Escape",
                                          "E",     "F",      "Tab",       "Up",        "Down",  "Left",
                                          "Right", "Return", "Backspace", "LeftShift", "Q",     "Z",
                                          "0",     "9",      "F11",       "MouseLeft", "PadA",  "PadStart"};
  for (const std::string& name : names) {
    // Keys pressed earlier in the loop stay held, but each name is a different key and so gets a
    // press edge of its own.
    in.BeginFrame();
    EXPECT_TRUE(in.InjectKey(name, true)) << name;
    EXPECT_TRUE(in.PressedThisFrame(name)) << name;
  }
  LogCapture log;
  // A misspelling, an empty name, a function key outside the known names, and an action name that
  // is no key.
  for (const char* bad : {"Spcae", "", "F13", "Jump"}) {
    EXPECT_FALSE(in.InjectKey(bad, true)) << bad;
    EXPECT_FALSE(in.Held(bad)) << bad;
  }
  EXPECT_TRUE(log.Contains("\"Spcae\"", LogLevel::Warning));
  EXPECT_FALSE(in.Held("Spcae"));
  // The name was used three times by now: once to inject and twice to read.
  EXPECT_EQ(log.Count("\"Spcae\""), 1);  // warned once, not every frame
}

TEST(InputKeys, VirtualAndRealKeysReadAsOneKey) {
  Input in;
  in.BeginFrame();
  in.SetVirtualKey("w", true);  // the lock-pick screen's pressure button
  EXPECT_EQ(Read(in, "W"), (KeyRead{true, true, false}));
  in.BeginFrame();
  in.InjectKey("W", true);  // the keyboard joins in: no second press
  EXPECT_EQ(Read(in, "W"), (KeyRead{true, false, false}));
  in.BeginFrame();
  // The case differs from the first call on purpose: "w" and "W" must mean the same virtual key,
  // or it would stay held for ever.
  in.SetVirtualKey("W", false);  // the keyboard still holds it
  EXPECT_EQ(Read(in, "W"), (KeyRead{true, false, false}));
  in.BeginFrame();
  // The last source lets go, and only now does the release edge appear.
  in.InjectKey("W", false);
  EXPECT_EQ(Read(in, "W"), (KeyRead{false, false, true}));

  in.BeginFrame();
  in.SetVirtualKey("Jump", true);  // names of on-screen buttons need not be keyboard keys
  in.SetVirtualKey("A", true);
  EXPECT_TRUE(in.Held("Jump"));
  in.BeginFrame();
  // Lets go of all on-screen keys together, and each still reports its release in this frame.
  in.ReleaseVirtualKeys();
  EXPECT_TRUE(in.ReleasedThisFrame("Jump"));
  EXPECT_TRUE(in.ReleasedThisFrame("A"));
}

TEST(InputKeys, SdlKeyEventsRepeatsAndFocusLoss) {
  Input in;
  in.BeginFrame();
  in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_BACKSPACE, true));
  in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_E, true));
  EXPECT_TRUE(in.PressedThisFrame("Backspace"));
  in.BeginFrame();
  // The repeat flag separates the two reads: a repeated down is no new press, but text editing can
  // ask for PressedOrRepeated.
  in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_BACKSPACE, true, true));
  EXPECT_FALSE(in.PressedThisFrame("Backspace"));
  EXPECT_TRUE(in.PressedOrRepeated("Backspace"));
  in.SetVirtualKey("D", true);
  in.BeginFrame();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in.HandleSdlEvent(focus);  // keys released while away would otherwise stick
  EXPECT_FALSE(in.Held("Backspace"));
  // Losing focus counts as a real release with its edge, so code waiting for the key to come up is
  // not left hanging.
  EXPECT_TRUE(in.ReleasedThisFrame("E"));
  EXPECT_TRUE(in.Held("D"));  // on-screen keys are not the window's
}

TEST(InputText, TypedTextLastsOneFrame) {
  Input in;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL's text field is a fixed-size array, so the copy is bounded by its size.
  SDL_strlcpy(e.text.text, "AB-", sizeof(e.text.text));
  in.BeginFrame();
  in.HandleSdlEvent(e);  // typing while no field listens
  EXPECT_EQ(in.TextThisFrame(), "");
  in.StartTextInput();
  EXPECT_TRUE(in.TextInputActive());
  in.BeginFrame();
  in.HandleSdlEvent(e);
  // Injected text is appended after the event's text in order of arrival, and its non-ASCII bytes
  // must come through unchanged.
  in.InjectText("12\xC3\xA9");
  EXPECT_EQ(in.TextThisFrame(), "AB-12\xC3\xA9");
  in.BeginFrame();
  EXPECT_EQ(in.TextThisFrame(), "");
  in.StopTextInput();
  EXPECT_FALSE(in.TextInputActive());
}

TEST(InputPointer, MouseAndTouchesBecomePointerEventsInPixels) {
  Input in;
  // SDL gives finger positions as fractions of the window, so the size is needed to get pixels:
  // 0.5 of 1000 by 500 is (500, 250).
  in.SetWindowSize(1000, 500);
  in.BeginFrame();
  in.InjectMouseMove({100, 50});
  in.InjectMouseButton(MouseButton::Left, true);
  SDL_Event touch{};
  touch.type = SDL_FINGERDOWN;
  touch.tfinger.fingerId = 42;
  touch.tfinger.x = 0.5f;
  touch.tfinger.y = 0.5f;
  in.HandleSdlEvent(touch);
  SDL_Event copy{};  // SDL's mouse copy of the same touch is not a second pointer
  copy.type = SDL_MOUSEBUTTONDOWN;
  copy.button.which = SDL_TOUCH_MOUSEID;
  copy.button.button = SDL_BUTTON_LEFT;
  in.HandleSdlEvent(copy);

  // The mouse move, the mouse press and the finger; the copied click adds nothing.
  ASSERT_EQ(in.PointerEvents().size(), 3u);
  EXPECT_EQ(in.PointerEvents()[1].phase, PointerPhase::Down);
  EXPECT_EQ(in.PointerEvents()[1].pointer, 0);
  EXPECT_EQ(in.PointerEvents()[1].position, (Vec2{100, 50}));
  const PointerEvent& finger = in.PointerEvents()[2];
  EXPECT_EQ(finger.phase, PointerPhase::Down);
  // Pointer 0 is the mouse, so fingers start at 1.
  EXPECT_GE(finger.pointer, 1);
  EXPECT_EQ(finger.position, (Vec2{500, 250}));
  ASSERT_EQ(in.Touches().size(), 1u);
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Began);

  in.BeginFrame();
  // A finger with no event in the new frame is kept and reads as resting.
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Stationary);
  in.InjectTouch(42, {520, 240}, TouchPhase::Moved);
  // Measured from where the finger landed: (520, 240) minus (500, 250).
  EXPECT_EQ(in.Touches()[0].delta, (Vec2{20, -10}));
  in.InjectTouch(42, {530, 240}, TouchPhase::Ended);
  // A lifted finger stays listed for the rest of this frame, so its end can be seen; the next
  // BeginFrame drops it.
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Ended);
  ASSERT_EQ(in.PointerEvents().size(), 2u);
  EXPECT_EQ(in.PointerEvents()[1].phase, PointerPhase::Up);
  // The finger keeps one pointer number from landing to lifting, which lets a listener pair Down
  // with Up.
  EXPECT_EQ(in.PointerEvents()[1].pointer, finger.pointer);
  in.InjectTouch(7, {1, 1}, TouchPhase::Moved);  // a finger never seen landing is ignored
  in.BeginFrame();
  EXPECT_TRUE(in.Touches().empty());
  EXPECT_TRUE(in.PointerEvents().empty());
}

// ---- actions -------------------------------------------------------------------------------

TEST(InputActions, AxesFromKeys) {
  struct Case {
    std::vector<const char*> held;
    float forward, right, steer, throttle, brake;
  };
  // W with S shows the difference between the axes: MoveForward adds both directions to 0, while
  // Throttle and Brake are separate axes and both read 1. Left with D cancels on MoveRight and
  // Steer alike.
  const std::vector<Case> cases = {
      {{}, 0, 0, 0, 0, 0},
      {{"W"}, 1, 0, 0, 1, 0},
      {{"S"}, -1, 0, 0, 0, 1},
      {{"W", "S"}, 0, 0, 0, 1, 1},
      {{"W", "Up"}, 1, 0, 0, 1, 0},  // two bindings of one direction do not add
                                     // past 1
      {{"A"}, 0, -1, -1, 0, 0},
      {{"D", "Right"}, 0, 1, 1, 0, 0},
      {{"Left", "D"}, 0, 0, 0, 0, 0},
      {{"Down"}, -1, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // A fresh Input for each case, so that no key stays held from the one before.
    Input in;
    in.BeginFrame();
    std::string label;
    for (const char* key : c.held) {
      in.InjectKey(key, true);
      label += std::string(key) + " ";
    }
    SCOPED_TRACE(label);
    EXPECT_EQ(in.GetAxis("MoveForward"), c.forward);
    EXPECT_EQ(in.GetAxis("MoveRight"), c.right);
    EXPECT_EQ(in.GetAxis("Steer"), c.steer);
    EXPECT_EQ(in.GetAxis("Throttle"), c.throttle);
    EXPECT_EQ(in.GetAxis("Brake"), c.brake);
  }
}

TEST(InputActions, VirtualAxisAddsToKeysAndStaysUntilChanged) {
  Input in;
  in.BeginFrame();
  in.SetVirtualAxis("Steer", -0.5f);  // an on-screen wheel
  EXPECT_FLOAT_EQ(in.GetAxis("Steer"), -0.5f);
  in.InjectKey("D", true);
  // The key's 1 and the wheel's -0.5 are summed.
  EXPECT_FLOAT_EQ(in.GetAxis("Steer"), 0.5f);
  in.InjectKey("D", false);
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Steer"), -0.5f);
  // The sum is limited to 1, so an oversized push has no further effect.
  in.SetVirtualAxis("Steer", 3.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Steer"), 1.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("MoveRight"), 0.0f);  // one axis's push stays on it
  in.SetVirtualAxis("Zoom", 0.25f);                // an axis with no bindings at all
  EXPECT_FLOAT_EQ(in.GetAxis("Zoom"), 0.25f);
}

TEST(InputActions, MouseLooksOnlyWhileCaptured) {
  Input in;
  in.BeginFrame();
  in.InjectMouseMotion({30, -20});
  in.InjectMouseButton(MouseButton::Left, true);
  // The motion is recorded but reads as zero while the pointer is free.
  EXPECT_EQ(in.GetAxis("LookX"), 0.0f);
  EXPECT_FALSE(in.GetButton("Interact"));  // a UI click, not an interaction
  in.SetMouseCaptured(true);
  // The factor is 0.1 per unit: 30 becomes 3, and -20 becomes 2 because the screen's y grows
  // downwards.
  EXPECT_FLOAT_EQ(in.GetAxis("LookX"), 3.0f);  // not clamped: fast flicks turn fast
  EXPECT_FLOAT_EQ(in.GetAxis("LookY"), 2.0f);  // moving up looks up
  // The click that closed a panel and let the capture begin stays the panel's.
  EXPECT_FALSE(in.GetButton("Interact"));
  EXPECT_FALSE(in.GetButtonDown("Interact"));
  // The button has to come up once before it can act as Interact; the next press starts under
  // capture and counts.
  in.InjectMouseButton(MouseButton::Left, false);
  in.BeginFrame();
  in.InjectMouseButton(MouseButton::Left, true);  // a click while looking around
  EXPECT_TRUE(in.GetButton("Interact"));
  EXPECT_TRUE(in.GetButtonDown("Interact"));
  in.BeginFrame();
  // Motion belongs to one frame, whereas the held button below carries over.
  EXPECT_EQ(in.GetAxis("LookX"), 0.0f);
  EXPECT_FALSE(in.GetButtonDown("Interact"));
  EXPECT_TRUE(in.GetButton("Interact"));
}

TEST(InputActions, ButtonsFromKeysPadAndTheirOwnVirtualKey) {
  struct Case {
    const char* key;
    const char* button;
  };
  const Case cases[] = {{"E", "Interact"},     {"PadA", "Interact"},   {"Escape", "Pause"},
                        {"PadStart", "Pause"}, {"F", "Flashlight"},    {"G", "CarDoor"},
                        {"PadY", "CarDoor"},   {"Space", "Handbrake"}, {"PadB", "Handbrake"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Input in;
    in.BeginFrame();
    in.InjectKey(c.key, true);
    EXPECT_TRUE(in.GetButtonDown(c.button));
    // The press edge ends with the frame, and the button itself stays down until the key is
    // released.
    in.BeginFrame();
    EXPECT_TRUE(in.GetButton(c.button));
    EXPECT_FALSE(in.GetButtonDown(c.button));
    in.InjectKey(c.key, false);
    EXPECT_TRUE(in.GetButtonUp(c.button));
    EXPECT_FALSE(in.GetButton(c.button));
  }
  Input in;
  in.BeginFrame();
  // An action's own name works as a virtual key, so an on-screen button needs no keyboard key to
  // stand in for it.
  in.SetVirtualKey("Handbrake", true);
  EXPECT_TRUE(in.GetButtonDown("Handbrake"));
  EXPECT_FALSE(in.GetButton("Pause"));
}

TEST(InputActions, UnknownActionsReadZeroWithOneWarning) {
  Input in;
  LogCapture log;
  in.BeginFrame();
  // Three rounds of reads must leave a single warning for each name, or a per-frame read would
  // flood the log.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(in.GetAxis("Sideways"), 0.0f);
    EXPECT_FALSE(in.GetButton("Jump"));
  }
  EXPECT_EQ(log.Count("\"Sideways\""), 1);
  EXPECT_EQ(log.Count("\"Jump\""), 1);
  ActionMap map;
  // A mistyped binding is reported when it is added, before anyone presses it.
  map.AddButtonKey("Fire", "Ctrlz");
  EXPECT_TRUE(log.Contains("\"Ctrlz\"", LogLevel::Warning));
}

// ---- gamepads ------------------------------------------------------------------------------

TEST(InputGamepad, SticksAndTriggersThroughTheDeadZone) {
  struct Case {
    SDL_GameControllerAxis axis;
    float raw;
    const char* action;
    float expected;
  };
  // Beyond the dead zone the rest of the travel is stretched to 0..1, so values start from zero at
  // its edge. The stick zone is 0.2 and the trigger zone 0.1.
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTY, -1.0f, "MoveForward", 1.0f},  // SDL's up is negative
      {SDL_CONTROLLER_AXIS_LEFTY, 0.6f, "MoveForward", -0.5f},  // (0.6 - 0.2) / 0.8
      {SDL_CONTROLLER_AXIS_LEFTY, 0.15f, "MoveForward", 0.0f},  // inside the dead zone
      {SDL_CONTROLLER_AXIS_LEFTX, 1.0f, "Steer", 1.0f},
      {SDL_CONTROLLER_AXIS_RIGHTX, -0.6f, "LookX", -0.5f},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f, "Throttle", 1.0f},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.55f, "Brake", 0.5f},  // (0.55 - 0.1) / 0.9
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.05f, "Brake", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << c.raw);
    Input in;
    in.BeginFrame();
    in.HandleSdlEvent(PadAxisEvent(3, c.axis, c.raw));
    // The tolerance absorbs the rounding of the raw value to a 16-bit integer.
    EXPECT_NEAR(in.GetAxis(c.action), c.expected, 1e-3f);
  }
}

TEST(InputGamepad, RoundDeadZoneKeepsDiagonalsAndInjectedPadCounts) {
  Input in;
  in.BeginFrame();
  // 0.17 on both axes is inside a square zone of 0.2 per axis but outside the round one.
  in.HandleSdlEvent(PadAxisEvent(3, SDL_CONTROLLER_AXIS_LEFTX, 0.17f));
  // Together the axes have length 0.17 * 1.414 = 0.24, just over the zone of 0.2.
  in.HandleSdlEvent(PadAxisEvent(3, SDL_CONTROLLER_AXIS_LEFTY, -0.17f));
  EXPECT_GT(in.GetAxis("MoveForward"), 0.0f);
  // Equal values mean the dead zone scales the stick as a whole and keeps its direction, and that
  // LeftY has up as positive after SDL's sign is turned.
  EXPECT_NEAR(in.GamepadAxisValue(GamepadAxis::LeftX), in.GamepadAxisValue(GamepadAxis::LeftY), 1e-4f);
  // Applies at once to the position already received: 0.24 is now inside the zone.
  in.SetGamepadDeadZone(0.5f);
  EXPECT_EQ(in.GetAxis("MoveForward"), 0.0f);
  in.InjectGamepadAxis(GamepadAxis::RightY, -1.0f);
  // The injected value keeps its sign, unlike an SDL event, whose vertical stick axis is flipped.
  EXPECT_FLOAT_EQ(in.GetAxis("LookY"), -1.0f);
  EXPECT_EQ(in.GamepadCount(), 0);  // neither is an opened device
}

TEST(InputGamepad, ButtonStaysDownWhileAnyPadHoldsIt) {
  Input in;
  in.BeginFrame();
  in.HandleSdlEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, true));
  in.HandleSdlEvent(PadButtonEvent(2, SDL_CONTROLLER_BUTTON_B, true));
  EXPECT_TRUE(in.GetButtonDown("Handbrake"));
  in.BeginFrame();
  in.HandleSdlEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, false));
  EXPECT_TRUE(in.Held("PadB"));
  // No release edge appears, because pad 2 still holds the button.
  EXPECT_FALSE(in.ReleasedThisFrame("PadB"));
  in.HandleSdlEvent(PadButtonEvent(2, SDL_CONTROLLER_BUTTON_B, false));
  EXPECT_TRUE(in.GetButtonUp("Handbrake"));
  in.BeginFrame();
  // The directional pad feeds the same axis as the stick and the W key, at full strength.
  in.HandleSdlEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_UP, true));
  EXPECT_EQ(in.GetAxis("MoveForward"), 1.0f);
}

}  // namespace
}  // namespace engine::input
