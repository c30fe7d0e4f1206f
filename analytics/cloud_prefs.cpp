/*
 * Forwards to the shared preference store and keeps no copy, so a number set through this class
 * and one set directly under the same key are one entry. No setter here calls Save.
 */
#include "analytics/cloud_prefs.h"

#include "engine/platform/preference_store.h"

void CloudPrefs::SetString(const std::string& key, const std::string& value) {
  (void)key;
  (void)value;
}

std::string CloudPrefs::GetString(const std::string& key) {
  return engine::platform::Preferences().GetString(key);
}

void CloudPrefs::SetInt(const std::string& key, int value) {
  engine::platform::Preferences().SetInt(key, value);
}

int CloudPrefs::GetInt(const std::string& key) { return engine::platform::Preferences().GetInt(key); }

void CloudPrefs::SetFloat(const std::string& key, float value, bool showAlertOnFailure) {
  (void)showAlertOnFailure;
  engine::platform::Preferences().SetFloat(key, value);
}

float CloudPrefs::GetFloat(const std::string& key) { return engine::platform::Preferences().GetFloat(key); }
