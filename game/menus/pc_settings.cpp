/*
 * Keeps the desktop settings in the preference store and pushes them onto the running game. A
 * setter stores its value and, where something live depends on it, calls the matching Apply
 * function, which reads the value back through the getter, so the limits hold on both paths.
 * Rebinding works on the live action map instead: Rebind checks a key against the other rows,
 * builds table entries, applies them, and then stores what differs from the defaults. At a scene
 * start ApplyStoredBindings lays those stored entries over the map again.
 */
#include "game/menus/pc_settings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/actions.h"
#include "engine/input/input_module.h"
#include "engine/input/keys.h"
#include "engine/physics/first_person_controller.h"
#include "engine/platform/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui_system.h"
#include "game/state/settings_link.h"

namespace PcSettings {
namespace {

engine::platform::PreferenceStore& Prefs() { return engine::platform::Preferences(); }

// Limits are applied on reading too, since the store may hold a value outside them: a stored field
// of view of 200 reads as 110, while a stored NaN or infinity gives the fallback.
float GetClamped(const char* key, float fallback, float lo, float hi) {
  const float v = Prefs().GetFloat(key, fallback);
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
void SetClamped(const char* key, float v, float lo, float hi) {
  // std::clamp would hand a NaN straight through, so it is stopped here and the old value stays.
  // An infinity is let on and ends up at the nearer limit.
  if (std::isnan(v)) return;
  Prefs().SetFloat(key, std::clamp(v, lo, hi));
  Prefs().Save();
}
bool GetFlag(const char* key, bool fallback) { return Prefs().GetInt(key, fallback ? 1 : 0) != 0; }
void SetFlag(const char* key, bool on) {
  Prefs().SetInt(key, on ? 1 : 0);
  Prefs().Save();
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

// Does nothing until the player has chosen a value, because FieldOfView() would return the default
// of 70 and overwrite the angle the scene gave its camera.
void ApplyFieldOfView() {
  engine::Engine* e = engine::Engine::Current();
  if (!e || !Prefs().HasKey(kFieldOfView)) return;
  std::vector<engine::physics::FirstPersonController*> walkers;
  // The persistent scene is searched as well, so a walker living there gets the new angle too.
  // Cameras that are not below a walker keep theirs.
  for (engine::Scene* scene : {&e->active_scene(), &e->persistent_scene()})
    for (auto& root : scene->roots()) root->GetComponentsInChildren(walkers, true);
  for (auto* walker : walkers) {
    std::vector<engine::render::Camera*> cameras;
    walker->scene_object()->GetComponentsInChildren(cameras, true);
    for (auto* camera : cameras) camera->SetFieldOfView(FieldOfView());
  }
}
void SetCrouchToggle(bool toggle) {
  SetFlag(kCrouchToggle, toggle);
  ApplyWalkStyle();
}
void SetSprintToggle(bool toggle) {
  SetFlag(kSprintToggle, toggle);
  ApplyWalkStyle();
}
// The three choices travel together, so changing one sends the other two again from the store.
// Without an engine the choice is just stored.
void ApplyWalkStyle() {
  if (!engine::Engine::Current()) return;
  SettingsLink::ApplyWalkChoices(WalkChoices{CrouchToggle(), SprintToggle(), HeadBob()});
}
void ApplyBrightness() {
  if (engine::Engine::Current()) engine::render::GetSceneRenderer().SetBrightness(Brightness());
}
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
void SetHeadBob(bool on) {
  SetFlag(kHeadBob, on);
  ApplyWalkStyle();
}
void SetCaptions(bool on) { SetFlag(kCaptions, on); }
void SetLargerText(bool on) {
  SetFlag(kLargerText, on);
  ApplyTextSize();
}
// Sets the scale in both cases, so switching larger text off puts 1.0 back.
void ApplyTextSize() {
  if (engine::Engine::Current())
    if (auto* ui = engine::ui::UiSystem::Current()) ui->SetTextScale(LargerText() ? kLargerTextScale : 1.0f);
}
// A NaN returns before the flag is set, so the calibration does not count as done. The level is
// written without a save of its own because SetFlag saves the store right after, which puts both
// values in one save.
void ChooseBrightness(float level) {
  if (std::isnan(level)) return;
  Prefs().SetFloat(kBrightness, std::clamp(level, kMinBrightness, kMaxBrightness));
  SetFlag(kBrightnessChosen, true);
  ApplyBrightness();
}

namespace {

using engine::input::ActionMap;
using engine::input::AxisPart;
using engine::input::ButtonPart;

// The prefix alone decides the slot. An empty key counts as not a pad key, so callers test for
// empty first.
bool IsPad(std::string_view key) { return key.substr(0, 3) == "Pad"; }

// "MoveForward+" -> axis "MoveForward", positive side; "Interact" -> a button.
struct Target {
  std::string action;
  int side = 0;  // 0 button, +1 / -1 an axis's positive / negative keys
};
// Only the last character is looked at: "MoveForward+" gives {"MoveForward", 1}, "MoveForward-"
// gives {"MoveForward", -1}, and "Interact" stays whole with side 0.
Target Parse(const std::string& name) {
  if (!name.empty() && (name.back() == '+' || name.back() == '-'))
    return {name.substr(0, name.size() - 1), name.back() == '+' ? 1 : -1};
  return {name, 0};
}

// The keys of one slot (pad buttons or the rest) of a target, in binding order.
std::vector<std::string> SlotKeys(const ActionMap& map, const Target& t, bool pad) {
  // The order matters to the callers: the first key is the one a row shows and the one a rebind
  // replaces. For an axis with the pairs W/S and Up/Down, the positive side gives W, Up.
  std::vector<std::string> out;
  if (t.side == 0) {
    if (const auto* parts = map.FindButton(t.action))
      for (const ButtonPart& p : *parts)
        if (!p.key.empty() && IsPad(p.key) == pad) out.push_back(p.key);
  } else if (const auto* parts = map.FindAxis(t.action)) {
    for (const AxisPart& p : *parts) {
      if (p.kind != AxisPart::Kind::Keys) continue;
      const std::string& k = t.side > 0 ? p.positive : p.negative;
      if (!k.empty() && IsPad(k) == pad) out.push_back(k);
    }
  }
  return out;
}

bool Exists(const ActionMap& map, const Target& t) {
  return t.side == 0 ? map.FindButton(t.action) != nullptr : map.FindAxis(t.action) != nullptr;
}

// The bindings-table entry that puts `key` in place of the target's first binding in its slot
// and keeps the slot's other bindings (the arrows beside WASD, a second crouch key).
std::string EntryWithFirst(const ActionMap& map, const Target& t, const std::string& key, bool pad) {
  std::string entry = t.action + "=";
  if (t.side == 0) {
    std::vector<std::string> keys{key};
    const std::vector<std::string> old = SlotKeys(map, t, pad);
    // Starts at 1 to drop the binding being replaced and skips the new key so it is not listed
    // twice. With E,F bound, choosing G gives "Interact=G,F" and choosing F gives "Interact=F".
    for (size_t i = 1; i < old.size(); ++i)
      if (old[i] != key) keys.push_back(old[i]);
    for (size_t i = 0; i < keys.size(); ++i) entry += (i ? "," : "") + keys[i];
    return entry;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const AxisPart& p : *map.FindAxis(t.action)) {
    if (p.kind != AxisPart::Kind::Keys) continue;
    // A pair with a key of the other slot on either side is left out, as this entry goes into the
    // table of one slot.
    if ((!p.positive.empty() && IsPad(p.positive) != pad) ||
        (!p.negative.empty() && IsPad(p.negative) != pad))
      continue;
    if (p.positive.empty() && p.negative.empty()) continue;
    pairs.emplace_back(p.positive, p.negative);
  }
  // An axis without keys in this slot gets a blank pair, so that front() below is valid and the
  // new key has a place.
  if (pairs.empty()) pairs.emplace_back("", "");
  (t.side > 0 ? pairs.front().first : pairs.front().second) = key;
  // With W/S and Up/Down, putting Up on the positive side gives Up/S and then clears the second
  // Up, so the entry reads "MoveForward=Up/S,/Down". The opposite side of each pair is untouched.
  for (size_t i = 1; i < pairs.size(); ++i) {  // the key leaves its other places on this side
    std::string& k = t.side > 0 ? pairs[i].first : pairs[i].second;
    if (k == key) k.clear();
  }
  bool first = true;
  for (const auto& [pos, neg] : pairs) {
    // A pair that lost its last key above is dropped rather than written as a bare slash.
    if (pos.empty() && neg.empty()) continue;
    entry += (first ? "" : ",") + pos + "/" + neg;
    first = false;
  }
  return entry;
}

// Table lines by action name.
std::map<std::string, std::string> Lines(const std::string& table) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    const std::string line = table.substr(start, end - start);
    if (const size_t eq = line.find('='); eq != std::string::npos) out[line.substr(0, eq)] = line;
    start = end + 1;
  }
  return out;
}

// Keeps the entries of the live map that differ from the defaults.
void StoreDifferences() {
  const ActionMap& live = engine::input::GetInput().Actions();
  const ActionMap defaults = DefaultBindings();
  for (const bool pad : {false, true}) {
    const auto now = Lines(pad ? live.PadBindingsTable() : live.BindingsTable());
    const auto base = Lines(pad ? defaults.PadBindingsTable() : defaults.BindingsTable());
    std::string kept;
    for (const auto& [name, line] : now) {
      auto it = base.find(name);
      if (it == base.end() || it->second != line) kept += line + "\n";
    }
    if (kept.empty())
      Prefs().DeleteKey(pad ? kPadBindings : kKeyBindings);
    else
      Prefs().SetString(pad ? kPadBindings : kKeyBindings, kept);
  }
  Prefs().Save();
}

// The pointer leads into the caller's table and holds only as long as that table is unchanged.
// With duplicate names the first row is found.
const BindableAction* FindRow(const std::vector<BindableAction>& table, const std::string& row) {
  for (const BindableAction& a : table)
    if (a.name == row) return &a;
  return nullptr;
}

// The row's first action stands for the whole row, which fits because Rebind puts the same key
// first on each of its actions.
std::string FirstOf(const std::vector<BindableAction>& table, const std::string& row, bool pad) {
  const BindableAction* r = FindRow(table, row);
  if (!r || r->actions.empty()) return "";
  const std::vector<std::string> keys =
      SlotKeys(engine::input::GetInput().Actions(), Parse(r->actions.front()), pad);
  return keys.empty() ? "" : keys.front();
}

}  // namespace

// OpenDoor stands for the whole set: once it is present nothing is added, so a repeated call
// leaves keys the player has rebound alone. A new tool action belongs below this test with the
// others.
void AddGameActions(ActionMap& map) {
  // Each tool has its own key, since several tool buttons can be shown at once.
  if (map.FindButton("OpenDoor")) return;
  map.AddButtonKey("OpenDoor", "R");
  map.AddButtonKey("OpenDoor", "PadRightShoulder");
  map.AddButtonKey("CrowBar", "C");
  map.AddButtonKey("CrowBar", "PadLeftShoulder");
  map.AddButtonKey("LockPick", "L");
  map.AddButtonKey("LockPick", "PadB");  // the handbrake's button, free on foot
  map.AddButtonKey("Gas", "Q");
  map.AddButtonKey("Gas", "PadRightStick");
}

ActionMap DefaultBindings() {
  ActionMap map = ActionMap::Defaults();
  AddGameActions(map);
  return map;
}

// The tool actions go in first, because stored entries may name them and AddGameActions adds
// nothing once it finds OpenDoor.
void ApplyStoredBindings() {
  if (!engine::Engine::Current()) return;
  ActionMap& live = engine::input::GetInput().Actions();
  AddGameActions(live);
  if (const std::string keys = Prefs().GetString(kKeyBindings); !keys.empty()) live.ApplyBindings(keys);
  if (const std::string pads = Prefs().GetString(kPadBindings); !pads.empty()) live.ApplyPadBindings(pads);
}

std::string KeyFor(const std::vector<BindableAction>& table, const std::string& row) {
  return FirstOf(table, row, false);
}
std::string PadFor(const std::vector<BindableAction>& table, const std::string& row) {
  return FirstOf(table, row, true);
}

// All checks come before the first change, which is why a refusal leaves both the live map and the
// store as they were.
std::string Rebind(const std::vector<BindableAction>& table, const std::string& row, const std::string& key) {
  const BindableAction* r = FindRow(table, row);
  if (!r || r->actions.empty()) return "There is no action to bind by that name";
  if (!engine::Engine::Current()) return "The controls cannot be changed right now";
  // Keys are compared as exact strings below, so the typed name is first brought to its canonical
  // spelling.
  const std::string name(engine::input::CanonicalKeyName(key));
  if (name.empty()) return "That is not a key";
  ActionMap& live = engine::input::GetInput().Actions();
  AddGameActions(live);
  for (const std::string& action : r->actions)
    if (!Exists(live, Parse(action))) return "There is no action to bind by that name";
  const bool pad = IsPad(name);
  for (const BindableAction& other : table) {
    // The row itself is no conflict: choosing its own second key simply moves that key to the
    // front.
    if (other.name == r->name) continue;
    // Rows clash unless both name a context and the two differ: a "foot" row and a "car" row may
    // share E, but a row with no context clashes with either.
    if (!other.context.empty() && !r->context.empty() && other.context != r->context) continue;
    for (const std::string& action : other.actions)
      for (const std::string& k : SlotKeys(live, Parse(action), pad))
        if (k == name) return name + " is already used by " + other.name;
  }
  // The entries are all built from the unchanged live map and then applied in one call.
  std::string entries;
  for (const std::string& action : r->actions)
    entries += EntryWithFirst(live, Parse(action), name, pad) + "\n";
  if (pad)
    live.ApplyPadBindings(entries);
  else
    live.ApplyBindings(entries);
  // Must follow the apply step, since it reads the new bindings from the live map.
  StoreDifferences();
  return "";
}

// The stored entries are removed even when no engine runs. Otherwise the default tables are also
// applied to the live map, so the reset shows without a new scene start.
void ResetBindings() {
  Prefs().DeleteKey(kKeyBindings);
  Prefs().DeleteKey(kPadBindings);
  Prefs().Save();
  if (!engine::Engine::Current()) return;
  ActionMap& live = engine::input::GetInput().Actions();
  AddGameActions(live);
  const ActionMap defaults = DefaultBindings();
  live.ApplyBindings(defaults.BindingsTable());
  live.ApplyPadBindings(defaults.PadBindingsTable());
}

}  // namespace PcSettings
