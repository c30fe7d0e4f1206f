// The desktop settings beyond volume, look and steering: field of view, toggle or hold for
// crouch and sprint, music and effects volume apart, head bob, captions, larger text, the
// brightness chosen on the first start, and key and gamepad rebinding with conflict checks.
// All live in the preference store under the keys below and survive a restart.
//
// Rebinding works on a table of actions (name, default key, default pad button) given by the
// settings panel's data; a binding is stored as "Key.<action>" / "Pad.<action>". Whoever
// applies bindings to the input map registers a BindingSink; without one they are only kept.
#pragma once

#include <string>
#include <vector>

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
// Stores the brightness and marks the calibration done.
void ChooseBrightness(float level);

struct BindableAction {
  std::string name;
  std::string key;  // default keyboard or mouse key
  std::string pad;  // default gamepad button

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("key", key);
    v("pad", pad);
  }
};

// Receives every binding that changes (and all of them after a reset).
class BindingSink {
 public:
  virtual ~BindingSink() = default;
  virtual void Bind(const std::string& action, const std::string& key, const std::string& pad) = 0;
};
void SetBindingSink(BindingSink* sink);

// The key / pad button bound to `action` now: the stored one, else the table's default.
std::string KeyFor(const std::vector<BindableAction>& table, const std::string& action);
std::string PadFor(const std::vector<BindableAction>& table, const std::string& action);

// Binds `key` (any key name; pad buttons go to the pad slot, the rest to the keyboard slot) to
// `action`. Returns empty on success, else the message telling why it was refused: an unknown
// action or key, or a key another action of the table already uses ("E is already used by
// Use"). A refused binding changes nothing.
std::string Rebind(const std::vector<BindableAction>& table, const std::string& action,
                   const std::string& key);
// Every action of the table back to its defaults.
void ResetBindings(const std::vector<BindableAction>& table);

}  // namespace PcSettings
