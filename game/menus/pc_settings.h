// The desktop settings beyond volume, look and steering: field of view, toggle or hold for
// crouch and sprint, music and effects volume apart, head bob, captions, larger text, the
// brightness chosen on the first start, and key and gamepad rebinding with conflict checks.
// All live in the preference store under the keys below and survive a restart.
//
#pragma once

#include <string>
#include <vector>

namespace engine::input {
class ActionMap;
}

namespace PcSettings {

inline constexpr const char* kFieldOfView = "FieldOfView";
inline constexpr const char* kCrouchToggle = "CrouchToggle";
inline constexpr const char* kSprintToggle = "SprintToggle";
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kEffectsVolume = "EffectsVolume";
inline constexpr const char* kHeadBob = "HeadBob";
inline constexpr const char* kCaptions = "Captions";
inline constexpr const char* kLargerText = "LargerText";
inline constexpr const char* kBrightness = "Brightness";
inline constexpr const char* kBrightnessChosen = "BrightnessChosen";

// The mixer buses the game's sounds play through: music sources say "bus": 1 in the scene data.
inline constexpr int kEffectsBus = 0;
inline constexpr int kMusicBus = 1;

inline constexpr float kMinFov = 55, kMaxFov = 110, kDefaultFov = 70;
inline constexpr float kMinBrightness = 0.5f, kMaxBrightness = 1.5f;

float FieldOfView();      // degrees, kDefaultFov when unset
bool CrouchToggle();      // false: hold
bool SprintToggle();      // false: hold
float MusicVolume();      // 0..1, 1 when unset
float EffectsVolume();    // 0..1, 1 when unset
bool HeadBob();           // on when unset
bool Captions();          // on when unset
bool LargerText();        // off when unset
float Brightness();       // kMinBrightness..kMaxBrightness, 1 when unset
bool BrightnessChosen();  // the first-start calibration was done

// Each clamps to its range (a NaN keeps the old value), stores and saves the store.
void SetFieldOfView(float degrees);
void SetCrouchToggle(bool toggle);
void SetSprintToggle(bool toggle);
void SetMusicVolume(float volume);
void SetEffectsVolume(float volume);
void SetHeadBob(bool on);
void SetCaptions(bool on);
void SetLargerText(bool on);
// Puts the chosen field of view on the walking player's camera in the running scenes; while
// none was chosen the scene's own stays.
void ApplyFieldOfView();
// Puts the music and effects volumes on their mixer buses.
void ApplyVolumes();
// How much larger text is drawn with "larger text" on (where its box has room).
inline constexpr float kLargerTextScale = 1.25f;
// Puts the text size on the UI.
void ApplyTextSize();
// Crouch and sprint (toggle or hold) and head bob onto every WalkStyle of the running scenes.
void ApplyWalkStyle();
// The chosen brightness onto the scene renderer.
void ApplyBrightness();
// Stores the brightness and marks the calibration done.
void ChooseBrightness(float level);

// Rebinding works on the input's one action map (engine/input/actions.h): the game's defaults
// plus the tool actions (AddGameActions), changed by the player's entries kept in the
// preference store under kKeyBindings and kPadBindings (format in docs/key-bindings.md; only
// entries that differ from the defaults are kept). A row of the settings page names the
// actions it moves together: a button ("Interact") or one direction of an axis ("MoveForward+",
// "Throttle+"). Rows of one context (or with none) may not share a key.
inline constexpr const char* kKeyBindings = "KeyBindings";
inline constexpr const char* kPadBindings = "PadBindings";

struct BindableAction {
  std::string name;                  // what the row shows
  std::vector<std::string> actions;  // "Action" or "Axis+" / "Axis-"
  std::string context;               // e.g. "foot" or "car"; empty: everywhere

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("actions", actions);
    v("context", context);
  }
};

// The game's actions beyond the input's defaults (the tool shortcuts); adding twice is harmless.
void AddGameActions(engine::input::ActionMap& map);
// The defaults with the game's actions: what a reset goes back to.
engine::input::ActionMap DefaultBindings();
// The tool actions and the stored entries onto the live map (at every scene start).
void ApplyStoredBindings();

// The first key / pad button of a row's first action on the live map ("" when none).
std::string KeyFor(const std::vector<BindableAction>& table, const std::string& row);
std::string PadFor(const std::vector<BindableAction>& table, const std::string& row);

// Makes `key` (any key name; pad buttons go to the pad slot, the rest to the keyboard slot)
// the first binding of every action of `row`. Returns empty on success, else the message telling
// why it was refused: an unknown row or key, or a key another row of the same context already
// uses ("E is already used by Use"). A refused binding changes nothing.
std::string Rebind(const std::vector<BindableAction>& table, const std::string& row, const std::string& key);
// Every key and pad button back to the defaults, and the stored entries gone.
void ResetBindings();

}  // namespace PcSettings
