// Outside JSON text (files, downloads) parsed with a nesting limit. The parser copes with any
// depth, but copying, printing, comparing or walking a value recurses once per level, so a
// hostile text 100,000 arrays deep would overflow the stack later, far from where it was read.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine::platform {

// Deepest nesting of arrays and objects an outside text may have; real files use under 20.
inline constexpr int kMaxJsonDepth = 512;

// True when no array or object in `text` nests deeper than `max_depth` (text inside strings
// does not count). Linear and allocation-free; malformed text is left to the parser.
bool JsonDepthWithin(std::string_view text, int max_depth = kMaxJsonDepth);

// The parsed value, or a discarded one (is_discarded()) with `error` filled when the text is
// not valid JSON (invalid UTF-8 included) or nests deeper than `max_depth`.
nlohmann::json ParseJsonText(std::string_view text, std::string* error = nullptr,
                             int max_depth = kMaxJsonDepth);

}  // namespace engine::platform
