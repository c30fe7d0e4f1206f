/*
 * Converts the record to JSON text and back, replacing what JSON cannot hold and checking types
 * and ranges on reading.
 */
#include "analytics/user_data.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/platform/json_text.h"

std::string UserData::ToJson() const {
  nlohmann::ordered_json j;
  j["name"] = name;
  j["isPurchased_500Coins"] = isPurchased_500Coins;
  j["LevelPlayed"] = LevelPlayed;
  // JSON has no NaN or infinity, so either is written as 0.
  j["volume"] = std::isfinite(volume) ? volume : 0.0f;
  // Invalid UTF-8 in the name is replaced; the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<UserData> UserData::FromJson(const std::string& text) {
  auto j = engine::platform::ParseJsonText(text);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  UserData d;
  if (auto it = j.find("name"); it != j.end() && it->is_string()) d.name = *it;
  if (auto it = j.find("isPurchased_500Coins"); it != j.end() && it->is_boolean())
    d.isPurchased_500Coins = *it;
  if (auto it = j.find("LevelPlayed"); it != j.end() && it->is_number_integer()) {
    const auto v = it->get<long long>();
    // 3000000000 does not fit an int, so LevelPlayed would stay 0.
    if (v >= INT32_MIN && v <= INT32_MAX) d.LevelPlayed = static_cast<int>(v);
  }
  double volume = d.volume;
  if (engine::platform::ReadJsonReal(j.value("volume", nlohmann::json()), -1e30, 1e30, &volume, nullptr))
    d.volume = static_cast<float>(volume);
  return d;
}
