// Stand-in for the phone's cloud key-value store: text values by key, kept in
// "cloud-store.json" in the data folder and written atomically on Synchronize().
#pragma once

#include <map>
#include <string>

namespace services::cloud_store {

class CloudKeyValueStore {
 public:
  // Loads the file of the data folder of this moment; a malformed file is logged and read as empty.
  CloudKeyValueStore();
  std::string GetString(const std::string& key) const;  // empty when absent
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
  void Remove(const std::string& key) { values_.erase(key); }
  // Writes every key; false (logged) when the file cannot be written.
  bool Synchronize();

 private:
  std::string path_;
  std::map<std::string, std::string> values_;
};

}  // namespace services::cloud_store
