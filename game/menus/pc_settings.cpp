#include "game/menus/pc_settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/keys.h"
#include "engine/physics/first_person_controller.h"
#include "engine/platform/preference_store.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

namespace PcSettings {
namespace {

engine::platform::PreferenceStore& Prefs() { return engine::platform::Preferences(); }
BindingSink* g_sink = nullptr;

float GetClamped(const char* key, float fallback, float lo, float hi) {
  const float v = Prefs().GetFloat(key, fallback);
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
void SetClamped(const char* key, float v, float lo, float hi) {
  if (std::isnan(v)) return;
  Prefs().SetFloat(key, std::clamp(v, lo, hi));
  Prefs().Save();
}
bool GetFlag(const char* key, bool fallback) { return Prefs().GetInt(key, fallback ? 1 : 0) != 0; }
void SetFlag(const char* key, bool on) {
  Prefs().SetInt(key, on ? 1 : 0);
  Prefs().Save();
}

const BindableAction* Find(const std::vector<BindableAction>& table, const std::string& action) {
  for (const BindableAction& a : table)
    if (a.name == action) return &a;
  return nullptr;
}
bool IsPad(std::string_view key) { return key.size() > 3 && key.substr(0, 3) == "Pad"; }
void Tell(const std::vector<BindableAction>& table, const std::string& action) {
  if (g_sink) g_sink->Bind(action, KeyFor(table, action), PadFor(table, action));
}

}  // namespace

float FieldOfView() { return GetClamped(kFieldOfView, kDefaultFov, kMinFov, kMaxFov); }
bool CrouchToggle() { return GetFlag(kCrouchToggle, false); }
bool SprintToggle() { return GetFlag(kSprintToggle, false); }
float MusicVolume() { return GetClamped(kMusicVolume, 1, 0, 1); }
float EffectsVolume() { return GetClamped(kEffectsVolume, 1, 0, 1); }
bool HeadBob() { return GetFlag(kHeadBob, true); }
bool Captions() { return GetFlag(kCaptions, true); }
bool LargerText() { return GetFlag(kLargerText, false); }
float Brightness() { return GetClamped(kBrightness, 1, kMinBrightness, kMaxBrightness); }
bool BrightnessChosen() { return GetFlag(kBrightnessChosen, false); }

void SetFieldOfView(float degrees) {
  SetClamped(kFieldOfView, degrees, kMinFov, kMaxFov);
  ApplyFieldOfView();
}

void ApplyFieldOfView() {
  engine::Engine* e = engine::Engine::Current();
  if (!e || !Prefs().HasKey(kFieldOfView)) return;
  std::vector<engine::physics::FirstPersonController*> walkers;
  for (engine::Scene* scene : {&e->active_scene(), &e->persistent_scene()})
    for (auto& root : scene->roots()) root->GetComponentsInChildren(walkers, true);
  for (auto* walker : walkers) {
    std::vector<engine::render::Camera*> cameras;
    walker->scene_object()->GetComponentsInChildren(cameras, true);
    for (auto* camera : cameras) camera->SetFieldOfView(FieldOfView());
  }
}
void SetCrouchToggle(bool toggle) { SetFlag(kCrouchToggle, toggle); }
void SetSprintToggle(bool toggle) { SetFlag(kSprintToggle, toggle); }
void SetMusicVolume(float volume) {
  SetClamped(kMusicVolume, volume, 0, 1);
  ApplyVolumes();
}
void SetEffectsVolume(float volume) {
  SetClamped(kEffectsVolume, volume, 0, 1);
  ApplyVolumes();
}
void ApplyVolumes() {
  engine::audio::SetBusVolume(kMusicBus, MusicVolume());
  engine::audio::SetBusVolume(kEffectsBus, EffectsVolume());
}
void SetHeadBob(bool on) { SetFlag(kHeadBob, on); }
void SetCaptions(bool on) { SetFlag(kCaptions, on); }
void SetLargerText(bool on) {
  SetFlag(kLargerText, on);
  ApplyTextSize();
}
void ApplyTextSize() {
  if (engine::Engine::Current())
    if (auto* ui = engine::ui::UiSystem::Current()) ui->SetTextScale(LargerText() ? kLargerTextScale : 1.0f);
}
void ChooseBrightness(float level) {
  if (std::isnan(level)) return;
  Prefs().SetFloat(kBrightness, std::clamp(level, kMinBrightness, kMaxBrightness));
  SetFlag(kBrightnessChosen, true);
}

void SetBindingSink(BindingSink* sink) { g_sink = sink; }

std::string KeyFor(const std::vector<BindableAction>& table, const std::string& action) {
  const BindableAction* a = Find(table, action);
  return a ? Prefs().GetString("Key." + action, a->key) : "";
}
std::string PadFor(const std::vector<BindableAction>& table, const std::string& action) {
  const BindableAction* a = Find(table, action);
  return a ? Prefs().GetString("Pad." + action, a->pad) : "";
}

std::string Rebind(const std::vector<BindableAction>& table, const std::string& action,
                   const std::string& key) {
  if (!Find(table, action)) return "There is no action to bind by that name";
  const std::string name(engine::input::CanonicalKeyName(key));
  if (name.empty()) return "That is not a key";
  const bool pad = IsPad(name);
  for (const BindableAction& other : table) {
    if (other.name == action) continue;
    if ((pad ? PadFor(table, other.name) : KeyFor(table, other.name)) == name)
      return name + " is already used by " + other.name;
  }
  Prefs().SetString((pad ? "Pad." : "Key.") + action, name);
  Prefs().Save();
  Tell(table, action);
  return "";
}

void ResetBindings(const std::vector<BindableAction>& table) {
  for (const BindableAction& a : table) {
    Prefs().DeleteKey("Key." + a.name);
    Prefs().DeleteKey("Pad." + a.name);
  }
  Prefs().Save();
  for (const BindableAction& a : table) Tell(table, a.name);
}

}  // namespace PcSettings
