/*
 * Converts the settings record to JSON text and back, tolerating malformed text and mistyped
 * members on the way in.
 */
#include "analytics/user_data.h"

#include <cmath>
#include <nlohmann/json.hpp>

std::string UserData::ToJson() const {
  nlohmann::ordered_json j;
  j["name"] = name;
  j["isPurchased_500Coins"] = isPurchased_500Coins;
  j["LevelPlayed"] = LevelPlayed;
  // JSON has no NaN or infinity; the library would write null, which FromJson skips as not a
  // number.
  j["volume"] = std::isfinite(volume) ? volume : 0.0f;
  // Invalid UTF-8 in the name is replaced instead of making dump throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<UserData> UserData::FromJson(const std::string& text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  UserData d;
  if (auto it = j.find("name"); it != j.end() && it->is_string()) d.name = *it;
  if (auto it = j.find("isPurchased_500Coins"); it != j.end() && it->is_boolean())
    d.isPurchased_500Coins = *it;
  if (auto it = j.find("LevelPlayed"); it != j.end() && it->is_number_integer()) {
    // Read wide, then range-checked: 3000000000 does not fit an int, so LevelPlayed stays 0.
    const auto v = it->get<long long>();
    if (v >= INT32_MIN && v <= INT32_MAX) d.LevelPlayed = static_cast<int>(v);
  }
  if (auto it = j.find("volume"); it != j.end() && it->is_number()) d.volume = it->get<float>();
  return d;
}
