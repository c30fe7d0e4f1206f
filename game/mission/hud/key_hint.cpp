/*
 * Fills a pattern's braces with keyboard keys from the action map and writes the result to the
 * label on the same object whenever the hint is enabled.
 */
#include "game/mission/hud/key_hint.h"

#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"
#include "engine/ui/graphic.h"

std::optional<std::string> KeyHint::Format(const engine::input::ActionMap& map, const std::string& pattern) {
  std::string out;
  size_t at = 0;
  while (at < pattern.size()) {
    const size_t open = pattern.find('{', at);
    // Searched from the opening brace on, so an earlier stray } stays plain text.
    const size_t close = open == std::string::npos ? std::string::npos : pattern.find('}', open);
    if (close == std::string::npos) {
      out.append(pattern, at, std::string::npos);
      break;
    }
    out.append(pattern, at, open - at);
    // In "[{Flashlight}]" open is 1 and close is 12, so the name is the 10 characters from index
    // 2.
    const auto* parts = map.FindButton(std::string_view(pattern).substr(open + 1, close - open - 1));
    if (!parts) return std::nullopt;
    const std::string* key = nullptr;
    for (const auto& p : *parts)
      if (!p.key.starts_with("Pad") && !p.key.starts_with("Mouse")) {
        key = &p.key;
        break;
      }
    if (!key) return std::nullopt;
    out += *key;
    at = close + 1;
  }
  return out;
}

void KeyHint::OnEnable() { Apply(); }

void KeyHint::Apply() {
  engine::ui::TextLabel* label =
      scene_object() ? scene_object()->GetComponent<engine::ui::TextLabel>() : nullptr;
  if (!label || pattern.empty()) return;
  if (auto text = Format(engine::input::GetInput().Actions(), pattern)) label->SetText(*text);
}
