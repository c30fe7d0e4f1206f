// The player's settings, kept in the preference store and applied the moment they change:
// master volume, the car's steering mode ("Controls"), mouse sensitivity, inverted look and
// fullscreen (which the program's window reads from the store). Every scene that starts
// applies them again, so a setting made in the menu holds in the gameplay scene and after a
// restart.
//
// Steering modes on a desktop: 0 keys (A/D or the arrows; the wheels ease in), 1 mouse (the
// pointer's distance from the middle of the window sets the wheels), 2 analog stick (a pad's
// left stick turns the wheels directly). Keys and stick steer in every mode.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::physics {
class VehicleController;
}

namespace GameSettings {

inline constexpr const char* kControls = "Controls";
inline constexpr const char* kMasterVolume = "MasterVolume";
inline constexpr const char* kMouseSensitivity = "MouseSensitivity";
inline constexpr const char* kInvertLook = "InvertLook";
inline constexpr const char* kFullscreen = "Fullscreen";
// The share of the window's size the 3D scene is drawn at: "auto" (the window lowers and raises it
// between kMinRenderScale and 1 to hold 60 frames a second) or a fixed number; the UI is always
// drawn at full size.
inline constexpr const char* kRenderScale = "RenderScale";
// 0.4: with every light on at night a two-core machine holds 60 frames a second at about that.
inline constexpr float kMinRenderScale = 0.4f;

inline constexpr float kMinSensitivity = 0.1f;
inline constexpr float kMaxSensitivity = 3.0f;

int Controls();            // "Controls", 0 when unset
float MasterVolume();      // 0..1, 1 when unset
float MouseSensitivity();  // kMinSensitivity..kMaxSensitivity, 1 when unset
bool InvertLook();
bool Fullscreen();
// "RenderScale": 0 for "auto", otherwise the fixed scale in kMinRenderScale..1. Unset, or a value
// that is neither "auto" nor a number, gives 1 (full resolution).
float RenderScale();

// Each stores the value (clamped to its range; a NaN keeps the old one), saves the store and
// applies it at once.
void SetMasterVolume(float volume);
void SetMouseSensitivity(float sensitivity);
void SetInvertLook(bool invert);
void SetFullscreen(bool on);
// 0 (or below) stores "auto"; otherwise the scale, clamped to kMinRenderScale..1.
void SetRenderScale(float scale);

// The steering mode onto every car of the running scenes; modes outside 0..2 change nothing.
void ApplySteering(int mode);
// Volume, look bindings and the stored steering mode, all at once.
void ApplyAll();
// The horizontal mouse position as a steering value: -1 at the window's left edge, 1 at the
// right, with a small dead zone around the middle.
float MouseSteer(float mouse_x, float window_width);

}  // namespace GameSettings

// Placed in the gameplay scene: applies the settings when the scene starts and, in the mouse
// steering mode, steers the car from the pointer while driving. The pointer is read in the
// frame's input phase, before the physics steps read the car's controls, as keys and the stick
// are, so a move of the mouse steers in the same frame at any frame rate.
class PlayerSettings : public engine::Behaviour {
  SW_COMPONENT(PlayerSettings)

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V&) {}

 private:
  void FeedMouseSteer();

  int input_hook_ = 0;  // the input-phase hook while enabled, 0 for none
  bool feeding_ = false;
  engine::Ref<engine::physics::VehicleController> car_;
};
