/*
 * Guards the JSON parser and the number fields read from its result. Text passes a flat depth scan
 * before any value is built, and parser exceptions become a discarded value with a message. The
 * number readers write their output only once type and range both fit; otherwise they describe the
 * refused value.
 */
#include "engine/platform/json_text.h"

#include <cmath>
#include <sstream>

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
      // Stray closers must not push the count below zero, or later openers could nest past the
      // limit unnoticed.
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

namespace {

// The value as it was written, shortened: a hostile number can be thousands of digits long.
std::string Shown(const nlohmann::json& value) {
  // The replace handler keeps dump from throwing on invalid UTF-8 in a string.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

template <class N>
std::string RangeText(N lo, N hi) {
  // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
  std::ostringstream s;
  s << lo << " to " << hi;
  return s.str();
}

}  // namespace

bool ReadJsonInteger(const nlohmann::json& value, std::int64_t lo, std::int64_t hi, std::int64_t* out,
                     std::string* why) {
  bool fits = false;
  std::int64_t v = 0;
  // Tested first because is_number_integer() is also true for unsigned values, and reading 2^63 as
  // signed would wrap.
  if (value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    // A negative hi must be ruled out before the cast: -1 would become 2^64-1 and admit every
    // value.
    fits = hi >= 0 && u <= static_cast<std::uint64_t>(hi);
    if (fits) v = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    v = value.get<std::int64_t>();
    fits = true;
  } else if (value.is_number_float()) {
    // "3.0" is a whole number; anything beyond the int64 range is out of every field's range.
    const double d = value.get<double>();
    // The bounds sit just inside the int64 limits (about 9.22e18), so the cast below is defined.
    fits = std::isfinite(d) && d == std::floor(d) && d >= -9.2e18 && d <= 9.2e18;
    if (fits) v = static_cast<std::int64_t>(d);
  }
  if (fits && v >= lo && v <= hi) {
    *out = v;
    return true;
  }
  if (why) *why = "is " + Shown(value) + "; it must be a whole number from " + RangeText(lo, hi);
  return false;
}

bool ReadJsonReal(const nlohmann::json& value, double lo, double hi, double* out, std::string* why) {
  if (value.is_number()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && d >= lo && d <= hi) {
      *out = d;
      return true;
    }
  }
  if (why) *why = "is " + Shown(value) + "; it must be a number from " + RangeText(lo, hi);
  return false;
}

}  // namespace engine::platform
