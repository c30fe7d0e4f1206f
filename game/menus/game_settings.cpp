/*
 * Getters read the preference store and bring each number into its range, so a damaged entry still
 * yields a usable value. The volume and look setters write, save, then apply by reading back
 * through those getters; the fullscreen and render scale setters stop at the save. PlayerSettings
 * runs ApplyAll when it starts, then steers from a hook in the input phase. Its feeding_ flag
 * remembers that the "Steer" axis holds a mouse value, which has to be zeroed once when mouse
 * steering ends.
 */
#include "game/menus/game_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/input/input_module.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/ui_system.h"
#include "game/menus/pc_settings.h"

namespace GameSettings {
namespace {

constexpr float kMouseLookScale = 0.1f;  // look per pixel at sensitivity 1 (the default binding)
constexpr float kMouseSteerDeadZone = 0.05f;

engine::platform::PreferenceStore& Prefs() { return engine::platform::Preferences(); }

// Infinities of either sign become lo, not the nearer bound. The setters turn NaN away before
// calling this.
float Clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// Mouse and right stick share the two names, so both are removed once and then rebuilt together;
// without the removal, repeated calls could pile up bindings. Sensitivity scales the mouse alone:
// at 2 it gives 0.2 per pixel.
void ApplyLook() {
  engine::input::ActionMap& map = engine::input::GetInput().Actions();
  const float s = MouseSensitivity();
  const float y = InvertLook() ? 1.0f : -1.0f;  // mouse y grows downward; looking up is the default
  map.Remove("LookX");
  map.Remove("LookY");
  map.AddAxisMouse("LookX", engine::input::MouseAxis::X, kMouseLookScale * s);
  map.AddAxisMouse("LookY", engine::input::MouseAxis::Y, y * kMouseLookScale * s);
  map.AddAxisGamepad("LookX", engine::input::GamepadAxis::RightX);
  // The sign is the reverse of the mouse's: without inversion the stick uses 1 where the mouse
  // uses -1.
  map.AddAxisGamepad("LookY", engine::input::GamepadAxis::RightY, InvertLook() ? -1.0f : 1.0f);
}

}  // namespace

int Controls() { return Prefs().GetInt(kControls, 0); }

float MasterVolume() {
  const float v = Prefs().GetFloat(kMasterVolume, 1.0f);
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

float MouseSensitivity() {
  const float v = Prefs().GetFloat(kMouseSensitivity, 1.0f);
  return std::isfinite(v) ? std::clamp(v, kMinSensitivity, kMaxSensitivity) : 1.0f;
}

bool InvertLook() { return Prefs().GetInt(kInvertLook, 0) != 0; }
bool Fullscreen() { return Prefs().GetInt(kFullscreen, 0) != 0; }

void SetMasterVolume(float volume) {
  if (std::isnan(volume)) return;
  Prefs().SetFloat(kMasterVolume, Clamp(volume, 0.0f, 1.0f));
  Prefs().Save();
  engine::audio::SetMasterVolume(MasterVolume());
}

void SetMouseSensitivity(float sensitivity) {
  if (std::isnan(sensitivity)) return;
  Prefs().SetFloat(kMouseSensitivity, Clamp(sensitivity, kMinSensitivity, kMaxSensitivity));
  Prefs().Save();
  ApplyLook();
}

void SetInvertLook(bool invert) {
  Prefs().SetInt(kInvertLook, invert ? 1 : 0);
  Prefs().Save();
  ApplyLook();
}

void SetFullscreen(bool on) {
  Prefs().SetInt(kFullscreen, on ? 1 : 0);
  Prefs().Save();
}

float RenderScale() {
  const engine::platform::PreferenceStore& prefs = Prefs();
  float value = 1.0f;
  const std::string text = prefs.GetString(kRenderScale, "");
  if (text == "auto") return 0.0f;
  if (!text.empty()) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "0.75" is taken, "0.75x" falls back to 1.
    if (end == text.c_str() || *end != '\0') value = 1.0f;
  } else {
    // With no text, the float entry is tried, then the integer one, then 1.
    value = prefs.GetFloat(kRenderScale, static_cast<float>(prefs.GetInt(kRenderScale, 1)));
  }
  // A stored number 0 comes out as 0.4; only the text "auto" returns 0.
  return std::isfinite(value) ? std::clamp(value, kMinRenderScale, 1.0f) : 1.0f;
}

void SetRenderScale(float scale) {
  if (std::isnan(scale)) return;
  // Above 1, even infinity, min gives 1 before Clamp can fall back to the lower bound.
  if (scale <= 0)
    Prefs().SetString(kRenderScale, "auto");
  else
    Prefs().SetFloat(kRenderScale, Clamp(std::min(scale, 1.0f), kMinRenderScale, 1.0f));
  Prefs().Save();
}

// Stores nothing; callers save the mode themselves.
void ApplySteering(int mode) {
  if (mode < 0 || mode > 2) return;
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  std::vector<engine::physics::VehicleController*> cars;
  for (engine::Scene* scene : {&e->active_scene(), &e->persistent_scene()})
    for (auto& root : scene->roots()) root->GetComponentsInChildren(cars, true);
  for (auto* car : cars) car->SetSteeringMode(mode);
}

// Field of view is not included, so PlayerSettings applies it separately.
void ApplyAll() {
  engine::audio::SetMasterVolume(MasterVolume());
  PcSettings::ApplyVolumes();
  PcSettings::ApplyTextSize();
  PcSettings::ApplyStoredBindings();
  PcSettings::ApplyWalkStyle();
  PcSettings::ApplyBrightness();
  ApplyLook();
  ApplySteering(Controls());
}

float MouseSteer(float mouse_x, float window_width) {
  // Written as a negation so that a NaN width also gives 0.
  if (!(window_width > 0) || !std::isfinite(mouse_x)) return 0;
  const float v = std::clamp(mouse_x / window_width * 2.0f - 1.0f, -1.0f, 1.0f);
  if (std::fabs(v) < kMouseSteerDeadZone) return 0;
  // Rescaled so steering grows from 0 at the dead zone's edge yet still reaches 1. In a window
  // 1000 wide, x 750 gives v 0.5 and (0.5 - 0.05) / 0.95, about 0.47; x 510 gives 0.02, hence 0.
  return std::copysign((std::fabs(v) - kMouseSteerDeadZone) / (1.0f - kMouseSteerDeadZone), v);
}

}  // namespace GameSettings

void PlayerSettings::Start() {
  GameSettings::ApplyAll();
  PcSettings::ApplyFieldOfView();
}

void PlayerSettings::OnEnable() {
  engine::Engine* e = engine::Engine::Current();
  // The zero check keeps a single hook, which captures this and so must be removed in OnDisable.
  if (e && input_hook_ == 0)
    input_hook_ = e->AddPhaseHook(engine::Phase::Input, [this] { FeedMouseSteer(); });
}

void PlayerSettings::FeedMouseSteer() {
  engine::input::Input& in = engine::input::GetInput();
  if (GameSettings::Controls() != 1) {
    // Zeroed once on leaving the mode; after that the axis is left alone.
    if (feeding_) in.SetVirtualAxis("Steer", 0);
    feeding_ = false;
    return;
  }
  // Mouse steering only while the car takes input and the pointer is free to point.
  if (!car_)
    car_ = engine::Ref<engine::physics::VehicleController>(
        engine::Engine::Current()->FindComponent<engine::physics::VehicleController>());
  const auto* car = car_.get();
  const bool driving = car && car->IsActiveAndEnabled() && car->accepts_input() && car->controller_enabled();
  const auto* ui = engine::ui::UiSystem::Current();
  if (driving && ui && !in.MouseCaptured()) {
    in.SetVirtualAxis("Steer", GameSettings::MouseSteer(in.MousePosition().x, ui->screen_size().x));
    feeding_ = true;
  } else if (feeding_) {
    in.SetVirtualAxis("Steer", 0);
    feeding_ = false;
  }
}

void PlayerSettings::OnDisable() {
  if (input_hook_ != 0)
    if (engine::Engine* e = engine::Engine::Current()) e->RemovePhaseHook(input_hook_);
  // Cleared even when no engine is running, so a later OnEnable can hook again.
  input_hook_ = 0;
  if (feeding_) engine::input::GetInput().SetVirtualAxis("Steer", 0);
  feeding_ = false;
}
