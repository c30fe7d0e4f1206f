// The settings record the cloud-preference demo panel saves as JSON (keys in this order).
#pragma once

#include <optional>
#include <string>

struct UserData {
  std::string name;
  bool isPurchased_500Coins = false;
  int LevelPlayed = 0;
  float volume = 0;

  std::string ToJson() const;
  // Nullopt when `text` is not a JSON object; missing or mistyped members keep their defaults.
  static std::optional<UserData> FromJson(const std::string& text);
};
