/*
 * Registers the hideout's component classes with the scene file system and lists, by name, the
 * operations that scene data may call on them. RegisterHideoutTypes makes all the registrations;
 * the two coin-holder classes go through one template because their operations live in the shared
 * base LegacyHolder. Each name string is paired with its method pointer by hand, so a new
 * operation can be named from a scene only once it has its own Op line.
 */
#include "game/hideout/hideout_types.h"

#include "engine/audio/audio_source.h"
#include "engine/scene_file/field_reader.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/hideout/computer_script.h"
#include "game/hideout/data_holder.h"
#include "game/hideout/data_preferences.h"
#include "game/hideout/gear_selection.h"
#include "game/hideout/level_selection.h"
#include "game/hideout/loot_selection.h"
#include "game/hideout/mission_report.h"
#include "game/hideout/robber_inventory.h"

namespace {

// The legacy counters share their operations.
template <class T>
void RegisterHolder() {
  // The pointers are to LegacyHolder members, so T has to derive from LegacyHolder; each
  // instantiation still registers T as a component of its own.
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

void RegisterHideoutTypes() {
  using CS = ComputerScript;
  engine::scene_file::RegisterComponent<ComputerScript>()
      .Op("Show_MainScreen", &CS::Show_MainScreen)
      .Op("Close_MainScreen", &CS::Close_MainScreen)
      .Op("Show_GearScreen", &CS::Show_GearScreen)
      .Op("Show_RobTipsScreen", &CS::Show_RobTipsScreen)
      .Op("Show_BrackenfellScreen", &CS::Show_BrackenfellScreen)
      .Op("Show_BankScreen", &CS::Show_BankScreen)
      .Op("Show_BlackMarketScreen", &CS::Show_BlackMarketScreen)
      .Op("UpdateCurrency", &CS::UpdateCurrency)
      .Op("DisableGearIndicator", &CS::DisableGearIndicator)
      .Op("DisableMarketIndicator", &CS::DisableMarketIndicator)
      .Op("DisableScreens", &CS::DisableScreens);
  // Refresh is not offered as an operation: the board calls it itself from OnEnable.
  engine::scene_file::RegisterComponent<LevelSelection>()
      .Op("PlayLevel", &LevelSelection::PlayLevel)
      .Op("BuyLevel", &LevelSelection::BuyLevel)
      .Op("BackBtn", &LevelSelection::BackBtn);
  engine::scene_file::RegisterComponent<TaskScript>()
      .Op("CheckLockUnlock", &TaskScript::CheckLockUnlock)
      .Op("SetComplete", &TaskScript::SetComplete);
  // GearScript gets no operations, since it does its work in Start.
  engine::scene_file::RegisterComponent<GearScript>();
  // The strings repeat the method names exactly, odd spellings such as DisbaleHighlight included.
  // Renaming a method leaves its string alone; changing the string changes the name that scenes
  // have to use.
  engine::scene_file::RegisterComponent<GearSelection>()
      .Op("InIt", &GearSelection::InIt)
      .Op("CheckSaveDataGears", &GearSelection::CheckSaveDataGears)
      .Op("GetPlayerInfo", &GearSelection::GetPlayerInfo)
      .Op("SelectGear", &GearSelection::SelectGear)
      .Op("DisbaleHighlight", &GearSelection::DisbaleHighlight)
      .Op("PlayLevel", &GearSelection::PlayLevel);
  engine::scene_file::RegisterComponent<MissionReport>();
  engine::scene_file::RegisterComponent<LootSelection>()
      .Op("AddStealItems", &LootSelection::AddStealItems)
      .Op("SetStealItems", &LootSelection::SetStealItems)
      .Op("GetStealItemInfo", &LootSelection::GetStealItemInfo)
      .Op("SelectStealItem", &LootSelection::SelectStealItem)
      .Op("SellAll", &LootSelection::SellAll);

  // the legacy counters (DataHolder, RobberInventory, Data_Preferences)
  RegisterHolder<DataHolder>();
  RegisterHolder<RobberInventory>();
  engine::scene_file::RegisterComponent<Data_Preferences>()
      .Op("Load", &Data_Preferences::Load)
      .Op("Save", &Data_Preferences::Save)
      .Op("Reset", &Data_Preferences::Reset);
}
