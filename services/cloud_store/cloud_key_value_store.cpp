/*
 * Holds text values in a map in memory and mirrors them to one JSON object on disk. The
 * constructor fills the map from the file; after that GetString and SetString touch the map alone,
 * and the file changes when Synchronize rewrites it whole, so edits made since the last
 * Synchronize end with the object.
 */
#include "services/cloud_store/cloud_key_value_store.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "engine/platform/json_text.h"

namespace services::cloud_store {

CloudKeyValueStore::CloudKeyValueStore()
    : path_(engine::platform::JoinPath(engine::platform::PersistentDataPath(), "cloud-store.json")) {
  // Leftovers of a synchronisation cut off by a kill; the file itself is always whole.
  engine::platform::RemoveStrayTemporaryFiles(path_);
  auto text = engine::platform::ReadTextFile(path_);
  if (!text) return;
  auto j = engine::platform::ParseJsonText(*text);
  if (j.is_discarded() || !j.is_object()) {
    engine::LogWarning("Cloud store " + path_ + " is not a JSON object; starting empty");
    return;
  }
  // Members that are not texts stay out of the map, so the next Synchronize drops them from the
  // file too.
  for (auto& [key, value] : j.items())
    if (value.is_string()) values_[key] = value.get<std::string>();
}

std::string CloudKeyValueStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}

void CloudKeyValueStore::SetString(const std::string& key, const std::string& value) { values_[key] = value; }

bool CloudKeyValueStore::Synchronize() {
  nlohmann::json j(values_);
  engine::platform::FileError error;
  // The replace handler writes U+FFFD for invalid UTF-8, where the default strict one would throw
  // out of dump.
  if (engine::platform::WriteFileAtomic(
          path_, j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), &error))
    return true;
  engine::LogError("Cloud store not written: " + error.path + ": " + error.reason);
  return false;
}

}  // namespace services::cloud_store
