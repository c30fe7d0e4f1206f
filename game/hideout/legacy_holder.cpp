/*
 * Keeps a holder's coins and mission number in a JSON file and its stolen-goods list in the
 * preference store. LoadGame has to come before SaveGame: it sets loaded_, which SaveGame demands
 * before it writes, and AddCurrency saves through SaveGame after each change. The inventory takes
 * a separate path, through InventoryJson and InventoryFromJson, and does not depend on loaded_.
 * Stored text is checked field by field and taken over only when the whole of it passes; damaged
 * text comes back as false with a reason.
 */
#include "game/hideout/legacy_holder.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "engine/platform/preference_store.h"
#include "game/state/wallet.h"

namespace fs = engine::platform;
using Json = nlohmann::json;

namespace {

// A name for log lines: at most 60 characters, anything but printable ASCII as '?'.
std::string Shown(const std::string& text) {
  // The two bounds work whether char is signed or not: a byte of 0x80 or more fails the first test
  // when negative and the second when not. Bytes are judged singly, so a two-byte UTF-8 letter
  // shows as two question marks.
  std::string out;
  for (char c : text.substr(0, 60)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
  return text.size() > 60 ? out + "..." : out;
}

bool PlainFileName(const std::string& name) {
  // Refusing separators and the two dot names keeps the joined path directly inside the data
  // folder.
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

bool ReadInt(const Json& j, const char* key, int* out, std::string* reason) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) {
    *reason = std::string("\"") + key + "\" is missing or not a whole number";
    return false;
  }
  // Read into a wider type first so that the range test sees the real number: 3000000000 fits in a
  // long long but exceeds INT_MAX (2147483647), so it is refused and not cut down to another int.
  const auto v = it->get<long long>();
  if (v < INT_MIN || v > INT_MAX) {
    *reason = std::string("\"") + key + "\" is out of range";
    return false;
  }
  *out = static_cast<int>(v);
  return true;
}

bool GameDataFromJson(const std::string& text, GameData* out, std::string* reason) {
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *reason = "not a JSON object";
    return false;
  }
  GameData d;
  if (!ReadInt(j, "Coins", &d.Coins, reason) || !ReadInt(j, "CurrentMission", &d.CurrentMission, reason))
    return false;
  *out = d;
  return true;
}

}  // namespace

std::string LegacyHolder::SavePath() const {
  if (!PlainFileName(saveFilePath)) {
    engine::LogError(std::string(TypeName()) + ": the save file name \"" + Shown(saveFilePath) +
                     "\" is not a plain file name; nothing is read or written");
    return {};
  }
  return fs::JoinPath(fs::PersistentDataPath(), saveFilePath);
}

void LegacyHolder::LoadGame() {
  const std::string path = SavePath();
  if (path.empty()) return;
  // A write cut off by a crash or a kill leaves its temporary file beside the file.
  fs::RemoveStrayTemporaryFiles(path);
  // Having no file is a valid start: GData keeps what it had, and later saves may create the file.
  if (!fs::FileExists(path)) {
    loaded_ = true;
    engine::Log("No save file found!");
    return;
  }
  fs::FileError error;
  const std::optional<std::string> text = fs::ReadTextFile(path, &error);
  if (!text) {
    // A read failure says nothing about the content: the file stays as it is, unwritten.
    engine::LogError("Could not read the save file " + path + ": " + error.reason);
    return;
  }
  std::string reason;
  GameData data;
  if (!GameDataFromJson(*text, &data, &reason)) {
    // The copy is made before loaded_ is set, because from then on SaveGame may replace the
    // original.
    const std::string kept = path + ".corrupt";
    if (!fs::CopyFile(path, kept, &error))
      engine::LogError("Could not keep the damaged save file as " + kept + ": " + error.reason);
    engine::LogWarning("The save file " + path + " is damaged (" + reason + "); it is kept as " + kept +
                       " and the counters start from their defaults");
    GData = GameData{};
    loaded_ = true;
    return;
  }
  GData = data;
  loaded_ = true;
  engine::Log("Game loaded!");
}

void LegacyHolder::SaveGame() {
  if (!GData) {
    engine::LogWarning(std::string(TypeName()) + " has no GameData to save; nothing is written");
    return;
  }
  const std::string path = SavePath();
  if (path.empty()) return;
  if (!loaded_) {
    engine::LogWarning(std::string(TypeName()) + " has not read " + path + " yet; nothing is written");
    return;
  }
  // GameDataFromJson requires these same two keys, so a renamed key has to change in both places.
  const std::string text = Json{{"Coins", GData->Coins}, {"CurrentMission", GData->CurrentMission}}.dump(2);
  fs::FileError error;
  if (!fs::WriteFileAtomic(path, text, &error)) {
    engine::LogError("Could not save the game to " + path + ": " + error.reason);
    return;
  }
  engine::Log("Game saved!");
}

std::string LegacyHolder::InventoryJson(const SerializableList<Inventory>& wrapped) {
  Json items = Json::array();
  for (const Inventory& i : wrapped.list) {
    engine::SceneObject* item = i.Item.get();
    // The object is stored by its path; a null reference becomes an empty path, which
    // InventoryFromJson leaves as null.
    items.push_back({{"StolenItemID", i.StolenItemID},
                     {"Stolen", i.Stolen},
                     {"Item", item ? item->Path() : std::string()},
                     {"Price", i.Price}});
  }
  return Json{{"list", items}}.dump();
}

bool LegacyHolder::InventoryFromJson(const std::string& text, SerializableList<Inventory>* out,
                                     std::string* reason) {
  const Json j = Json::parse(text, nullptr, false);
  // The contains test must come before j["list"]: on a const nlohmann::json, operator[] with an
  // absent key is undefined behaviour.
  if (j.is_discarded() || !j.is_object() || !j.contains("list") || !j["list"].is_array()) {
    *reason = "not an object with a \"list\" array";
    return false;
  }
  // Collected aside, so one bad entry rejects the whole text and leaves *out as it was.
  std::vector<Inventory> list;
  for (const Json& e : j["list"]) {
    Inventory inv;
    if (!e.is_object() || !ReadInt(e, "StolenItemID", &inv.StolenItemID, reason)) {
      if (reason->empty() || !e.is_object()) *reason = "an entry is not an object";
      return false;
    }
    const auto stolen = e.find("Stolen");
    const auto item = e.find("Item");
    const auto price = e.find("Price");
    if (stolen == e.end() || !stolen->is_boolean() || item == e.end() || !item->is_string() ||
        price == e.end() || !price->is_number()) {
      *reason = "an entry lacks \"Stolen\", \"Item\" or \"Price\"";
      return false;
    }
    inv.Stolen = stolen->get<bool>();
    inv.Price = price->get<float>();
    const std::string path = item->get<std::string>();
    // Without a running engine the path cannot be looked up; Item then stays null and the entry is
    // still kept.
    if (!path.empty())
      if (engine::Engine* e2 = engine::Engine::Current()) inv.Item = e2->Find(path);
    list.push_back(inv);
  }
  out->list = std::move(list);
  return true;
}

void LegacyHolder::LoadInventory() {
  fs::PreferenceStore& prefs = fs::Preferences();
  // With no stored list InventoryList stays as it is, whereas a damaged one empties it.
  if (!prefs.HasKey(CarListKey)) return;
  std::string reason;
  SerializableList<Inventory> wrapped;
  if (!InventoryFromJson(prefs.GetString(CarListKey), &wrapped, &reason)) {
    engine::LogWarning(std::string("The inventory in the preference \"") + CarListKey + "\" is damaged (" +
                       reason + "); the list starts empty");
    InventoryList.clear();
    return;
  }
  InventoryList = std::move(wrapped.list);
}

void LegacyHolder::SaveInventory() {
  fs::PreferenceStore& prefs = fs::Preferences();
  // CarListKey is one constant for the whole class, so a holder that saves replaces the list
  // another holder stored.
  prefs.SetString(CarListKey, InventoryJson(SerializableList<Inventory>{InventoryList}));
  prefs.Save();
}

void LegacyHolder::DeleteSaveData() {
  // An unusable file name skips only the file; the list and its preference are still cleared.
  if (const std::string path = SavePath(); !path.empty() && fs::FileExists(path)) {
    fs::FileError error;
    if (!fs::DeleteFile(path, &error))
      engine::LogError("Could not delete the save file " + path + ": " + error.reason);
  }
  InventoryList.clear();
  fs::PreferenceStore& prefs = fs::Preferences();
  if (prefs.HasKey(CarListKey)) {
    prefs.DeleteKey(CarListKey);
    prefs.Save();  // so the deletion outlasts the run
  }
}

void LegacyHolder::AddCurrency(int x) {
  if (!GData) {
    engine::LogWarning(std::string(TypeName()) + " has no GameData yet; AddCurrency(" + std::to_string(x) +
                       ") changes nothing");
    return;
  }
  // Kept within the counter's range instead of wrapping round.
  GData->Coins = Wallet::Add(GData->Coins, x);
  // The new amount stays in GData even when SaveGame declines to write, for example before
  // LoadGame has run.
  SaveGame();
}

void LegacyHolder::SetCurrencyValue(engine::Ref<engine::SceneObject> Value) {
  engine::ui::TextLabel* label = Value ? Value->GetComponent<engine::ui::TextLabel>() : nullptr;
  if (!label) {
    engine::LogWarning(std::string(TypeName()) + ".SetCurrencyValue needs an object with a text label");
    return;
  }
  if (!GData) {
    engine::LogWarning(std::string(TypeName()) + " has no GameData yet; SetCurrencyValue shows nothing");
    return;
  }
  // The label gets the amount of this moment; a later AddCurrency does not update it.
  const std::string value = std::to_string(GData->Coins);
  label->SetText(value);
  engine::Log("Gdata value is: " + value);
}
