/*
 * Scans the raw text for bracket depth first and hands it to the nlohmann parser only when that
 * stays within the limit; both kinds of failure become a discarded value plus a message, so
 * callers need no try block for malformed text.
 */
#include "engine/platform/json_text.h"

namespace engine::platform {

bool JsonDepthWithin(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closer at depth 0 is ignored, so "]][" ends at depth 1.
      --depth;
    }
  }
  return true;
}

nlohmann::json ParseJsonText(std::string_view text, std::string* error, int max_depth) {
  if (!JsonDepthWithin(text, max_depth)) {
    if (error) *error = "nested deeper than " + std::to_string(max_depth) + " levels";
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
}

}  // namespace engine::platform
