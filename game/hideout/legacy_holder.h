// The legacy coin-and-inventory holders (DataHolder, kept for the whole run, and
// RobberInventory, one per scene) share their fields and operations here. They keep a
// GameData in the file `saveFilePath` of the data folder and the stolen-goods list in the
// preference "CarList". Nothing else in the game reads them; they act only where a scene
// places them.
//
// The file is written durably (temporary file, flush, rename), so a failed write leaves the
// previous file. A damaged file is kept beside as "<file>.corrupt" and the counters start
// from their defaults. Until a holder has read its file (or found none) it writes nothing,
// so a file it could not read is never overwritten.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "game/hideout/game_data.h"
#include "game/hideout/inventory.h"
#include "game/hideout/serializable_list.h"

class LegacyHolder : public engine::Behaviour {
 public:
  static constexpr const char* CarListKey = "CarList";

  // Empty until the file is loaded or a scene sets it; the operations that need it log and
  // do nothing without it.
  std::optional<GameData> GData;
  std::vector<Inventory> InventoryList;
  std::string saveFilePath = "save.data";  // a plain file name inside the data folder
  engine::Ref<engine::ui::TextLabel> currencyText;

  void LoadGame();
  void SaveGame();
  void LoadInventory();
  void SaveInventory();
  void DeleteSaveData();
  void AddCurrency(int x);
  // Shows the coins on `Value`'s text label.
  void SetCurrencyValue(engine::Ref<engine::SceneObject> Value);

  // The file's full path, or empty (logged) when saveFilePath is not a plain file name.
  std::string SavePath() const;
  // The JSON stored under "CarList", and its inverse (false with `reason` for damaged text).
  static std::string InventoryJson(const SerializableList<Inventory>& wrapped);
  static bool InventoryFromJson(const std::string& text, SerializableList<Inventory>* out,
                                std::string* reason);

 protected:
  template <class V>
  void HolderFields(V& v) {
    v("GData", GData);
    v("InventoryList", InventoryList);
    v("saveFilePath", saveFilePath);
    v("currencyText", currencyText);
  }

 private:
  bool loaded_ = false;  // the file was read, or found missing or damaged, in this run
};
