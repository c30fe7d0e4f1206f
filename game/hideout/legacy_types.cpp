/*
 * Binds operation names to member functions for the component types scene files can use. A shared
 * template gives both holder types the same operation set, and one entry point runs all the
 * registrations.
 */
#include "game/hideout/legacy_types.h"

#include "engine/scene_file/field_reader.h"
#include "game/hideout/data_holder.h"
#include "game/hideout/data_preferences.h"
#include "game/hideout/robber_inventory.h"

namespace {

template <class T>
void RegisterHolder() {
  // The operations are LegacyHolder members, so T has to derive from LegacyHolder.
  engine::scene_file::RegisterComponent<T>()
      .Op("LoadGame", &LegacyHolder::LoadGame)
      .Op("SaveGame", &LegacyHolder::SaveGame)
      .Op("LoadInventory", &LegacyHolder::LoadInventory)
      .Op("SaveInventory", &LegacyHolder::SaveInventory)
      .Op("DeleteSaveData", &LegacyHolder::DeleteSaveData)
      .Op("AddCurrency", &LegacyHolder::AddCurrency)
      .Op("SetCurrencyValue", &LegacyHolder::SetCurrencyValue);
}

}  // namespace

void RegisterLegacyTypes() {
  RegisterHolder<DataHolder>();
  RegisterHolder<RobberInventory>();
  engine::scene_file::RegisterComponent<Data_Preferences>()
      .Op("Load", &Data_Preferences::Load)
      .Op("Save", &Data_Preferences::Save)
      .Op("Reset", &Data_Preferences::Reset);
}
