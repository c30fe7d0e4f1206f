// Action map bookkeeping and the game's default bindings.
#include "engine/input/actions.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/input/keys.h"

namespace engine::input {
namespace {

// Bindings name keys by their canonical spelling; a misspelt key is reported, not bound silently.
std::string Key(std::string_view name, std::string_view action) {
  // An empty name means that side of an axis has no key, as with the negative side of Throttle, so
  // it passes through without a warning.
  if (name.empty()) return {};
  std::string_view canonical = CanonicalKeyName(name);
  if (canonical.empty()) {
    LogWarning("Input: action \"" + std::string(action) + "\" binds unknown key \"" + std::string(name) +
               "\"");
    // The unknown spelling is kept in the binding. It can still match a key that SetVirtualKey
    // stores under the same unrecognised name.
    return std::string(name);
  }
  return std::string(canonical);
}

}  // namespace

// Builds the map by value from the Add methods below. A part is appended to its action and never
// replaces one, so the repeated calls for one name add up to alternatives. The same key may serve
// several actions: W drives both MoveForward and Throttle, and Escape is both Pause and Cancel.
ActionMap ActionMap::Defaults() {
  ActionMap m;
  m.AddAxisKeys("MoveForward", "W", "S");
  m.AddAxisKeys("MoveForward", "Up", "Down");
  m.AddAxisKeys("MoveForward", "PadUp", "PadDown");
  m.AddAxisGamepad("MoveForward", GamepadAxis::LeftY);
  // MoveRight and Steer get equal but separate part lists, so rebinding one through ApplyBindings
  // leaves the other as it was.
  for (const char* axis : {"MoveRight", "Steer"}) {
    m.AddAxisKeys(axis, "D", "A");
    m.AddAxisKeys(axis, "Right", "Left");
    m.AddAxisKeys(axis, "PadRight", "PadLeft");
    m.AddAxisGamepad(axis, GamepadAxis::LeftX);
  }
  // Mouse y grows downward; looking up is positive.
  m.AddAxisMouse("LookX", MouseAxis::X, 0.1f);
  // Moving the mouse up 10 pixels gives a y motion of -10, and -10 * -0.1 adds +1 to LookY.
  m.AddAxisMouse("LookY", MouseAxis::Y, -0.1f);
  m.AddAxisGamepad("LookX", GamepadAxis::RightX);
  m.AddAxisGamepad("LookY", GamepadAxis::RightY);
  // The empty negative side keeps the keys' share at 0 or above, which matches the 0..1 range of
  // the trigger.
  m.AddAxisKeys("Throttle", "W", "");
  m.AddAxisKeys("Throttle", "Up", "");
  m.AddAxisGamepad("Throttle", GamepadAxis::RightTrigger);
  m.AddAxisKeys("Brake", "S", "");
  m.AddAxisKeys("Brake", "Down", "");
  m.AddAxisGamepad("Brake", GamepadAxis::LeftTrigger);

  m.AddButtonKey("Interact", "E");
  m.AddButtonKey("Interact", "PadA");
  m.AddButtonKey("Interact", "MouseLeft", true);
  m.AddButtonKey("Pause", "Escape");
  m.AddButtonKey("Pause", "PadStart");
  m.AddButtonKey("Flashlight", "F");
  m.AddButtonKey("Flashlight", "PadX");
  m.AddButtonKey("CarDoor", "G");
  m.AddButtonKey("CarDoor", "PadY");
  m.AddButtonKey("Handbrake", "Space");
  m.AddButtonKey("Handbrake", "PadB");
  // Confirms the panel on screen (its OK button).
  m.AddButtonKey("Submit", "Return");
  m.AddButtonKey("Submit", "KeypadEnter");
  m.AddButtonKey("Submit", "PadA");
  // Closes the panel on screen without confirming it.
  m.AddButtonKey("Cancel", "Escape");
  m.AddButtonKey("Cancel", "PadB");
  // Shows the current objective again.
  m.AddButtonKey("Objective", "O");
  m.AddButtonKey("Headlights", "H");
  m.AddButtonKey("Sprint", "LeftShift");
  m.AddButtonKey("Sprint", "PadLeftStick");
  m.AddButtonKey("Crouch", "C");
  m.AddButtonKey("Crouch", "LeftControl");
  return m;
}

// Adds one pair as a single part, so GetAxis can subtract the negative key from the positive one.
// The axis is created on first use.
void ActionMap::AddAxisKeys(const std::string& axis, std::string_view positive, std::string_view negative) {
  AxisPart part;
  part.kind = AxisPart::Kind::Keys;
  part.positive = Key(positive, axis);
  part.negative = Key(negative, axis);
  axes_[axis].push_back(std::move(part));
}

void ActionMap::AddAxisGamepad(const std::string& axis, GamepadAxis pad, float scale) {
  AxisPart part;
  part.kind = AxisPart::Kind::Gamepad;
  part.pad = pad;
  part.scale = scale;
  axes_[axis].push_back(std::move(part));
}

void ActionMap::AddAxisMouse(const std::string& axis, MouseAxis mouse, float scale, bool only_when_captured) {
  AxisPart part;
  part.kind = AxisPart::Kind::Mouse;
  part.mouse = mouse;
  part.scale = scale;
  part.only_when_captured = only_when_captured;
  axes_[axis].push_back(std::move(part));
}

void ActionMap::AddButtonKey(const std::string& button, std::string_view key, bool only_when_captured) {
  // The key is stored in canonical spelling because Input looks it up in its key table as it
  // stands, without converting it again.
  buttons_[button].push_back({Key(key, button), only_when_captured});
}

void ActionMap::Remove(std::string_view name) {
  // Looks up first and erases by iterator: std::map's erase takes no string_view key before C++23,
  // while find does through std::less<>. A name found in both maps is removed from both, and an
  // unknown name does nothing.
  if (auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
  if (auto it = buttons_.find(name); it != buttons_.end()) buttons_.erase(it);
}

// Returns null for an unknown axis. The pointer leads into the map and stays valid while other
// actions are added, but not after this axis is removed or the map is destroyed.
const std::vector<AxisPart>* ActionMap::FindAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

const std::vector<ButtonPart>* ActionMap::FindButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

// Names come out in sorted order, since the map is ordered by key.
std::vector<std::string> ActionMap::AxisNames() const {
  std::vector<std::string> out;
  for (const auto& [name, parts] : axes_) out.push_back(name);
  return out;
}

std::vector<std::string> ActionMap::ButtonNames() const {
  std::vector<std::string> out;
  for (const auto& [name, parts] : buttons_) out.push_back(name);
  return out;
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The pieces are views into s, so its characters must outlive them. Empty pieces are kept and left
// to the caller: "W,,Up" gives "W", "" and "Up", and an empty s gives one empty piece.
std::vector<std::string_view> Split(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // Runs one step past the end so that the last piece is pushed too. The size test comes first and
  // keeps s[i] from being read there.
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || separators.find(s[i]) != std::string_view::npos) {
      out.push_back(Trim(s.substr(start, i - start)));
      start = i + 1;
    }
  return out;
}

// The test is case-sensitive, so it needs a canonical name. KeypadEnter does not match, as it
// starts with "Key".
bool IsPadKey(std::string_view key) { return key.substr(0, 3) == "Pad"; }

// A key of a bindings table: known, and not a gamepad button (those stay as they are).
bool UsableKey(std::string_view key, std::string_view entry) {
  if (key.empty()) return true;
  if (CanonicalKeyName(key).empty()) {
    LogWarning("Input: key bindings entry \"" + std::string(entry) + "\" names unknown key \"" +
               std::string(key) + "\"; entry skipped");
    return false;
  }
  if (IsPadKey(CanonicalKeyName(key))) {
    LogWarning("Input: key bindings entry \"" + std::string(entry) +
               "\" names a gamepad button; entry skipped");
    return false;
  }
  return true;
}

}  // namespace

// Handles each entry on its own: its keys are all checked before the old bindings are touched, so
// a faulty entry leaves its action unchanged and later entries still apply. Two entries for one
// action both count as applied, and the later one wins.
int ActionMap::ApplyBindings(std::string_view table) {
  int applied = 0;
  for (std::string_view entry : Split(table, ";\n")) {
    // Blank pieces come from a trailing separator or from ";" followed by a new line, and are no
    // error.
    if (entry.empty()) continue;
    // Splits at the first '='. Without one the name stays empty, so the check below rejects the
    // entry before eq + 1 is used.
    const size_t eq = entry.find('=');
    const std::string_view name =
        eq == std::string_view::npos ? std::string_view() : Trim(entry.substr(0, eq));
    if (name.empty()) {
      LogWarning("Input: key bindings entry \"" + std::string(entry) + "\" is not Name=keys; skipped");
      continue;
    }
    const std::vector<std::string_view> keys = Split(entry.substr(eq + 1), ",");
    // Buttons are searched first, so a name that is both a button and an axis rebinds the button.
    if (auto it = buttons_.find(name); it != buttons_.end()) {
      bool ok = true;
      // The && stops checking after the first bad key, so an entry logs at most one key warning.
      for (std::string_view k : keys) ok = ok && UsableKey(k, entry);
      if (!ok) continue;
      // Drops keyboard and mouse keys but keeps pad buttons. "Interact=" with nothing after it
      // therefore leaves only PadA of the default keys.
      std::erase_if(it->second, [](const ButtonPart& p) { return !IsPadKey(p.key); });
      for (std::string_view k : keys)
        if (!k.empty())
          it->second.push_back({std::string(CanonicalKeyName(k)), k == "MouseLeft" || k == "MouseRight"});
      ++applied;
    } else if (auto ax = axes_.find(name); ax != axes_.end()) {
      std::vector<std::pair<std::string_view, std::string_view>> pairs;
      bool ok = true;
      for (std::string_view k : keys) {
        if (k.empty()) continue;
        const size_t slash = k.find('/');
        // Without a slash, slash is npos and substr takes the whole text, so "W" means W as the
        // positive key and no negative one.
        const std::string_view pos = Trim(k.substr(0, slash));
        const std::string_view neg =
            slash == std::string_view::npos ? std::string_view() : Trim(k.substr(slash + 1));
        ok = ok && UsableKey(pos, entry) && UsableKey(neg, entry);
        pairs.emplace_back(pos, neg);
      }
      if (!ok) continue;
      // A pair with a pad button on either side stays, as do stick and mouse parts. BindingsTable
      // uses the same test, so it lists just the pairs that an entry would replace.
      std::erase_if(ax->second, [](const AxisPart& p) {
        return p.kind == AxisPart::Kind::Keys && !IsPadKey(p.positive) && !IsPadKey(p.negative);
      });
      for (auto [pos, neg] : pairs) {
        // A new part starts as Kind::Keys, so only its two key names need setting.
        AxisPart part;
        part.positive = std::string(CanonicalKeyName(pos));
        part.negative = std::string(CanonicalKeyName(neg));
        ax->second.push_back(std::move(part));
      }
      ++applied;
    } else {
      LogWarning("Input: key bindings entry \"" + std::string(entry) + "\" names no action; skipped");
    }
  }
  return applied;
}

// Writes one "Name=..." line per action in the form ApplyBindings reads, buttons before axes.
std::string ActionMap::BindingsTable() const {
  std::string out;
  for (const auto& [name, parts] : buttons_) {
    std::string keys;
    for (const ButtonPart& p : parts)
      if (!IsPadKey(p.key)) keys += (keys.empty() ? "" : ",") + p.key;
    // A button without keyboard or mouse keys still gets a line, such as "Jump=", which clears
    // those keys again when applied.
    out += name + "=" + keys + "\n";
  }
  for (const auto& [name, parts] : axes_) {
    std::string keys;
    for (const AxisPart& p : parts)
      if (p.kind == AxisPart::Kind::Keys && !IsPadKey(p.positive) && !IsPadKey(p.negative))
        keys += (keys.empty() ? "" : ",") + p.positive + "/" + p.negative;
    // Axes moved only by mouse motion or sticks, such as the default LookX, have no pairs to list
    // and get no line.
    if (!keys.empty()) out += name + "=" + keys + "\n";
  }
  return out;
}

}  // namespace engine::input
