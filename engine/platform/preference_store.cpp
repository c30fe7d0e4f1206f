// Preference store persistence: a flat JSON object whose value types (integer, real number,
// string) are the stored types.
#include "engine/platform/preference_store.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/json_text.h"

namespace engine::platform {
namespace {

std::string DefaultPath() { return JoinPath(PersistentDataPath(), "prefs.json"); }

}  // namespace

PreferenceStore::PreferenceStore() { Open(DefaultPath()); }

PreferenceStore::PreferenceStore(const std::string& path) { Open(path); }

// Takes mutex_ only around its own changes to members, because FromJson() locks the same
// non-recursive mutex and would deadlock under it. The store is already empty when the file is
// examined, so every early return leaves it empty.
void PreferenceStore::Open(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    path_ = path;
    values_.clear();
    // A refusal that belonged to the previous file must not block saves to the new one.
    blocked_.clear();
  }
  // Leftovers of a save that was cut off; the file itself is always the last complete one.
  RemoveStrayTemporaryFiles(path);
  FileError error;
  const PathState state = GetPathState(path, &error);
  // blocked_ is still empty here, so the first Save() may create the file.
  if (state == PathState::Missing) return;
  if (state == PathState::Error) {
    // Nothing is known to be there (a broken folder on the way); a save reports its own error.
    LogError("Cannot read preference file " + path + ": " + error.reason +
             "; starting with empty preferences");
    return;
  }
  const std::optional<std::string> text = ReadTextFile(path, &error);
  if (!text) {
    LogError("Cannot read preference file " + path + ": " + error.reason +
             "; starting with empty preferences, which will not be saved over it");
    std::lock_guard lock(mutex_);
    // Any non-empty text makes Save() refuse. It is worded as a clause because Save() appends it
    // to "the file is left as it was, ".
    blocked_ = "it could not be read (" + error.reason + ")";
    return;
  }
  std::string reason;
  // FromJson() replaces values_ only on success, so after a false return the map is still the
  // empty one set above.
  if (FromJson(*text, &reason)) return;
  // The damaged file is moved aside, never deleted, so nothing of it is lost.
  if (const std::optional<std::string> kept = MoveAside(path, ".corrupt", &error)) {
    LogError("Preference file " + path + " is malformed (" + reason + "); it is kept as " + *kept +
             ", starting with empty preferences");
    // The rename freed the path, so blocked_ stays empty and the next Save() writes a new file
    // there.
    return;
  }
  LogError("Preference file " + path + " is malformed (" + reason + ") and could not be moved aside (" +
           error.reason + "); starting with empty preferences, which will not be saved over it");
  std::lock_guard lock(mutex_);
  blocked_ = "it is damaged and could not be moved aside";
}

std::string PreferenceStore::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

int PreferenceStore::GetInt(const std::string& key, int default_value) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<int>(it->second)) return default_value;
  return std::get<int>(it->second);
}

float PreferenceStore::GetFloat(const std::string& key, float default_value) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // No conversion between number types: after SetInt("volume", 1), GetFloat("volume", 0.5f)
  // returns 0.5, not 1.
  if (it == values_.end() || !std::holds_alternative<float>(it->second)) return default_value;
  return std::get<float>(it->second);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& default_value) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return default_value;
  return std::get<std::string>(it->second);
}

void PreferenceStore::SetInt(const std::string& key, int value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

bool PreferenceStore::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.count(key) > 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}

void PreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

// Both values_ and the JSON object keep their keys sorted, so the same contents give the same text
// whatever order the keys were set in.
std::string PreferenceStore::ToJson() const {
  nlohmann::json doc = nlohmann::json::object();
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : values_) {
    // Widening a float to double is exact, so the cast back in FromJson() restores the same float.
    // A whole value such as 1.0f is written as 1.0, not 1, and so is read back as a float instead
    // of an int.
    if (const float* f = std::get_if<float>(&value)) {
      // JSON has no infinity or NaN; such a value is left out rather than written as null.
      if (std::isfinite(*f)) doc[key] = static_cast<double>(*f);
    } else if (const int* i = std::get_if<int>(&value)) {
      doc[key] = *i;
    } else {
      doc[key] = std::get<std::string>(value);
    }
  }
  return doc.dump(2) + "\n";
}

// Fills a separate map and moves it into values_ only after every entry has been accepted. One bad
// value therefore rejects the whole text and leaves the current contents as they were.
bool PreferenceStore::FromJson(const std::string& text, std::string* reason) {
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  if (!JsonDepthWithin(text)) return fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
  if (!doc.is_object()) return fail("the top level is not an object");
  std::map<std::string, Value> loaded;
  for (const auto& [key, value] : doc.items()) {
    if (value.is_number_integer()) {
      // The parser stores non-negative integers as unsigned, so each sign needs its own
      // comparison. 3000000000 is compared as unsigned and refused, while -5 takes the signed
      // branch and fits. Read as signed, 18446744073709551615 would turn into -1 and pass.
      const bool fits = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                            : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!fits) return fail("key \"" + key + "\" holds an integer out of range");
      loaded[key] = static_cast<int>(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
      // The range is checked before narrowing, because converting a double beyond float's range is
      // undefined. 1e39 is refused; 1e-50 passes and becomes 0.
      const double d = value.get<double>();
      if (std::fabs(d) > std::numeric_limits<float>::max()) {
        return fail("key \"" + key + "\" holds a number out of range");
      }
      loaded[key] = static_cast<float>(d);
    } else if (value.is_string()) {
      loaded[key] = value.get<std::string>();
    } else {
      return fail("key \"" + key + "\" holds a " + value.type_name() + ", not an int, float or string");
    }
  }
  // Locked only now, so other threads wait for the move of the map and not for the parsing.
  std::lock_guard lock(mutex_);
  values_ = std::move(loaded);
  return true;
}

// ToJson() and path() each lock mutex_ themselves, so they are called before the lock below is
// taken. The file is written with no lock held: other threads can go on using the store, and a key
// set after ToJson() returns is not in this file.
bool PreferenceStore::Save(FileError* error) {
  const std::string text = ToJson();
  const std::string target = path();
  FileError local;
  {
    std::lock_guard lock(mutex_);
    if (!blocked_.empty()) local = {target, "the file is left as it was, " + blocked_};
  }
  // The reason doubles as the flag: it is filled above only when blocked_ is set, and is then
  // never empty.
  if (!local.reason.empty()) {
    LogError("Preferences are not saved to " + target + ": " + local.reason);
    if (error) *error = local;
    return false;
  }
  if (WriteFileAtomic(target, text, &local)) return true;
  LogError("Cannot save preferences to " + local.path + ": " + local.reason);
  if (error) *error = local;
  return false;
}

namespace {

// This mutex guards the creation and replacement of the pointer; the store's contents have their
// own mutex.
struct PreferencesHolder {
  std::mutex mutex;
  std::unique_ptr<PreferenceStore> store;
};

PreferencesHolder& Holder() {
  // Built on the first call, so Preferences() also works from another file's static initialisers.
  static PreferencesHolder holder;
  return holder;
}

}  // namespace

PreferenceStore& Preferences() {
  PreferencesHolder& h = Holder();
  // Held while the store is constructed, file loading included, so two threads that ask first at
  // the same time get one store. It is released on return, and the reference stays valid until
  // ResetPreferences().
  std::lock_guard lock(h.mutex);
  if (!h.store) h.store = std::make_unique<PreferenceStore>();
  return *h.store;
}

void ResetPreferences() {
  PreferencesHolder& h = Holder();
  std::lock_guard lock(h.mutex);
  h.store.reset();
}

}  // namespace engine::platform
