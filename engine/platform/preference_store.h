// The persistent key-value preference store: typed ints, floats and strings by key, kept in
// memory and written to a JSON file only when Save() is called.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "engine/platform/files.h"

namespace engine::platform {

class PreferenceStore {
 public:
  // Uses "prefs.json" in the persistent data folder.
  PreferenceStore();
  // Uses the given file.
  explicit PreferenceStore(const std::string& path);
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Drops what is in memory and loads `path`, which Save() then writes. A missing file gives an
  // empty store; a malformed one is logged, moved aside as "<path>.corrupt" (".corrupt.1", ...
  // when earlier copies exist), and gives an empty store. Temporary files of an interrupted save
  // are removed. A file that cannot be read, or a malformed one that cannot be moved aside, is
  // left alone: the store starts empty and Save() refuses to write over it.
  void Open(const std::string& path);
  std::string path() const;

  // A key that is missing or holds another type gives `default_value`.
  int GetInt(const std::string& key, int default_value = 0) const;
  float GetFloat(const std::string& key, float default_value = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& default_value = "") const;
  // Setting a key replaces its value whatever type it held.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes every key to the file atomically. On failure (or when Open() left the file alone)
  // logs one error and returns false; the file keeps its previous content.
  bool Save(FileError* error = nullptr);

  // The JSON text Save() writes, and its inverse (false with `reason` for malformed text).
  std::string ToJson() const;
  bool FromJson(const std::string& text, std::string* reason);

 private:
  using Value = std::variant<int, float, std::string>;
  mutable std::mutex mutex_;
  std::string path_;
  std::map<std::string, Value> values_;
  std::string blocked_;  // why Save() must not write over the file, empty when it may
};

// The process-wide store, loaded on first use from the data folder.
PreferenceStore& Preferences();
// Forgets the process-wide store (unsaved changes too), so the next Preferences() loads it
// again from the data folder of that moment. For tests; references to the old one dangle.
void ResetPreferences();

}  // namespace engine::platform
