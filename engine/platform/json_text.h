// Outside JSON text (files, downloads) parsed with a nesting limit. The parser copes with any
// depth, but copying, printing, comparing or walking a value recurses once per level, so a
// hostile text 100,000 arrays deep would overflow the stack later, far from where it was read.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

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

// Numbers of outside JSON (configuration files, downloads), read into a field of a known range.
// A number that does not fit is refused, never cut or wrapped: `out` keeps its value (the
// default) and `why` says what the value is and what it must be, for the caller to log with
// the file and the field. A missing member or a null is no error and leaves `out` alone.
//
// Whole numbers in [lo, hi]; a fraction, a text or a value outside the range is refused.
bool ReadJsonInteger(const nlohmann::json& value, std::int64_t lo, std::int64_t hi, std::int64_t* out,
                     std::string* why);
// Finite numbers in [lo, hi] (whole numbers included).
bool ReadJsonReal(const nlohmann::json& value, double lo, double hi, double* out, std::string* why);

// `object[key]` into `out` (an integer or floating-point field), within [lo, hi]. False with
// `error` set to "\"key\" ..." when the member is there but refused.
template <class T>
bool ReadJsonNumber(const nlohmann::json& object, const std::string& key, T& out, T lo, T hi,
                    std::string* error) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  if (!object.is_object()) return true;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  std::string why;
  bool ok;
  if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < 8 || std::is_signed_v<T>, "64-bit unsigned fields are not read");
    std::int64_t v = 0;
    ok = ReadJsonInteger(*it, static_cast<std::int64_t>(lo), static_cast<std::int64_t>(hi), &v, &why);
    if (ok) out = static_cast<T>(v);
  } else {
    double v = 0;
    ok = ReadJsonReal(*it, static_cast<double>(lo), static_cast<double>(hi), &v, &why);
    if (ok) out = static_cast<T>(v);
  }
  if (!ok && error) *error = "\"" + key + "\" " + why;
  return ok;
}

}  // namespace engine::platform
