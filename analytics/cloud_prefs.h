// A static preference wrapper for settings meant to follow the player between devices. Ints
// and floats go to the preference store; SetString stores nothing (texts are read only).
#pragma once

#include <string>

class CloudPrefs {
 public:
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key);  // empty when absent
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key);  // 0 when absent
  // `showAlertOnFailure` is accepted and not used.
  static void SetFloat(const std::string& key, float value, bool showAlertOnFailure = false);
  static float GetFloat(const std::string& key);  // 0 when absent
};
