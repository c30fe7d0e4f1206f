// Key name tables: canonical names, case-insensitive lookup with aliases, and the SDL codes
// behind keyboard keys, mouse buttons and gamepad buttons.
#include "engine/input/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <utility>

namespace engine::input {
namespace {

// Builds the key name tables once, on first use, and answers lookups from them. Names go through a
// map that ignores case and folds aliases into one canonical spelling, while SDL codes index
// arrays that hold the same spelling. The views handed out point at string literals or the tables'
// own storage, so they last as long as the static tables. An empty view means no named key.
struct CaseInsensitiveLess {
  bool operator()(std::string_view a, std::string_view b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      // A plain char holding a non-ASCII byte can be negative, which tolower does not accept,
      // hence the cast first.
      int ca = std::tolower(static_cast<unsigned char>(a[i])),
          cb = std::tolower(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb;
    }
    // When the common part is equal the shorter name sorts first, so "F1" and "F10" stay apart
    // while "esc" and "ESC" count as equal.
    return a.size() < b.size();
  }
};

struct Tables {
  Tables();
  std::vector<std::string_view> names;
  std::map<std::string_view, std::string_view, CaseInsensitiveLess> lookup;  // name or alias -> name
  std::array<std::string_view, SDL_NUM_SCANCODES> by_scancode{};
  // SDL numbers these buttons 1 to 5, so six slots let the number be the index; slot 0 stays
  // empty.
  std::array<std::string_view, 6> by_mouse_button{};
  std::array<std::string_view, SDL_CONTROLLER_BUTTON_MAX> by_pad_button{};
  std::deque<std::string> storage;  // spellings made at start-up ("A", "F1" ...); a deque never moves them
};

// Built in place, so the views into `storage` stay valid.
Tables::Tables() {
  Tables& t = *this;
  // The view is taken from the stored string, not the argument: a short string keeps its
  // characters inside the object, so a view of the temporary would dangle.
  auto own = [&](std::string s) -> std::string_view { return t.storage.emplace_back(std::move(s)); };
  auto add = [&](std::string_view name) {
    t.names.push_back(name);
    t.lookup.emplace(name, name);
  };
  auto key = [&](std::string_view name, SDL_Scancode code) {
    add(name);
    t.by_scancode[code] = name;
  };
  // Aliases enter the lookup alone, so KeyNames() lists canonical names only.
  auto alias = [&](std::string_view alias_name, std::string_view name) {
    t.lookup.emplace(alias_name, name);
  };

  // Relies on SDL's letter scancodes being consecutive: i = 2 gives "C" and SDL_SCANCODE_A + 2,
  // which is SDL_SCANCODE_C.
  for (int i = 0; i < 26; ++i)
    key(own(std::string(1, static_cast<char>('A' + i))), static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
  for (int d = 0; d <= 9; ++d) {
    // SDL places 0 after 9, so zero is picked out; d = 3 gives SDL_SCANCODE_1 + 2, the 3 key.
    SDL_Scancode code = d == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + d - 1);
    std::string_view name = own(std::to_string(d));
    key(name, code);
    alias(own("Alpha" + std::to_string(d)), name);
  }
  const std::pair<std::string_view, SDL_Scancode> named[] = {
      {"Space", SDL_SCANCODE_SPACE},
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Tab", SDL_SCANCODE_TAB},
      {"Return", SDL_SCANCODE_RETURN},
      {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"LeftShift", SDL_SCANCODE_LSHIFT},
      {"RightShift", SDL_SCANCODE_RSHIFT},
      {"LeftControl", SDL_SCANCODE_LCTRL},
      {"RightControl", SDL_SCANCODE_RCTRL},
      {"LeftAlt", SDL_SCANCODE_LALT},
      {"RightAlt", SDL_SCANCODE_RALT},
      {"Up", SDL_SCANCODE_UP},
      {"Down", SDL_SCANCODE_DOWN},
      {"Left", SDL_SCANCODE_LEFT},
      {"Right", SDL_SCANCODE_RIGHT},
      {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
      {"Home", SDL_SCANCODE_HOME},
      {"End", SDL_SCANCODE_END},
      {"PageUp", SDL_SCANCODE_PAGEUP},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK},
      {"Minus", SDL_SCANCODE_MINUS},
      {"Equals", SDL_SCANCODE_EQUALS},
      {"LeftBracket", SDL_SCANCODE_LEFTBRACKET},
      {"RightBracket", SDL_SCANCODE_RIGHTBRACKET},
      {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Apostrophe", SDL_SCANCODE_APOSTROPHE},
      {"Comma", SDL_SCANCODE_COMMA},
      {"Period", SDL_SCANCODE_PERIOD},
      {"Slash", SDL_SCANCODE_SLASH},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"Grave", SDL_SCANCODE_GRAVE},
      {"KeypadEnter", SDL_SCANCODE_KP_ENTER},
  };
  for (const auto& [name, code] : named) key(name, code);
  // F1 to F12 are consecutive in SDL, but F13 does not follow F12, so a higher limit would name
  // other keys.
  for (int f = 1; f <= 12; ++f)
    key(own("F" + std::to_string(f)), static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f - 1));
  for (int d = 0; d <= 9; ++d) {
    SDL_Scancode code = d == 0 ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + d - 1);
    key(own("Keypad" + std::to_string(d)), code);
  }
  // The target must be a canonical spelling, since a lookup takes one step and does not follow
  // alias to alias. "Shift" and "Ctrl" mean the left key alone.
  alias("Enter", "Return");
  alias("Esc", "Escape");
  alias("UpArrow", "Up");
  alias("DownArrow", "Down");
  alias("LeftArrow", "Left");
  alias("RightArrow", "Right");
  alias("Shift", "LeftShift");
  alias("Ctrl", "LeftControl");

  const std::pair<std::string_view, int> mouse[] = {{"MouseLeft", SDL_BUTTON_LEFT},
                                                    {"MouseMiddle", SDL_BUTTON_MIDDLE},
                                                    {"MouseRight", SDL_BUTTON_RIGHT},
                                                    {"MouseX1", SDL_BUTTON_X1},
                                                    {"MouseX2", SDL_BUTTON_X2}};
  for (const auto& [name, button] : mouse) {
    add(name);
    t.by_mouse_button[static_cast<size_t>(button)] = name;
  }
  const std::pair<std::string_view, SDL_GameControllerButton> pad[] = {
      {"PadA", SDL_CONTROLLER_BUTTON_A},
      {"PadB", SDL_CONTROLLER_BUTTON_B},
      {"PadX", SDL_CONTROLLER_BUTTON_X},
      {"PadY", SDL_CONTROLLER_BUTTON_Y},
      {"PadBack", SDL_CONTROLLER_BUTTON_BACK},
      {"PadGuide", SDL_CONTROLLER_BUTTON_GUIDE},
      {"PadStart", SDL_CONTROLLER_BUTTON_START},
      {"PadLeftStick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
      {"PadRightStick", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
      {"PadLeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      {"PadRightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      {"PadUp", SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"PadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"PadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"PadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
  };
  for (const auto& [name, button] : pad) {
    add(name);
    t.by_pad_button[static_cast<size_t>(button)] = name;
  }
}

// The local static is built on the first call, so lookups made while other globals are initialised
// still find full tables.
const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

const std::vector<std::string_view>& KeyNames() { return GetTables().names; }

// The result is the table's spelling, not a view of the argument: "esc" gives "Escape", and the
// caller may free its text afterwards.
std::string_view CanonicalKeyName(std::string_view name) {
  const auto& lookup = GetTables().lookup;
  auto it = lookup.find(name);
  return it == lookup.end() ? std::string_view() : it->second;
}

std::string_view KeyNameForScancode(SDL_Scancode code) {
  // Rejects codes that would index past the array; a code in range without a name yields the empty
  // view stored there.
  if (code < 0 || code >= SDL_NUM_SCANCODES) return {};
  return GetTables().by_scancode[static_cast<size_t>(code)];
}

std::string_view KeyNameForMouseButton(int sdl_button) {
  const auto& table = GetTables().by_mouse_button;
  return sdl_button > 0 && sdl_button < static_cast<int>(table.size())
             ? table[static_cast<size_t>(sdl_button)]
             : std::string_view();
}

std::string_view KeyNameForPadButton(int sdl_button) {
  const auto& table = GetTables().by_pad_button;
  // Zero is valid here, being SDL_CONTROLLER_BUTTON_A, while SDL's invalid button, -1, gives an
  // empty view.
  return sdl_button >= 0 && sdl_button < static_cast<int>(table.size())
             ? table[static_cast<size_t>(sdl_button)]
             : std::string_view();
}

}  // namespace engine::input
