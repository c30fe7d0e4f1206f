/*
 * Ties the menu code to the scene files: a component type is registered so that a scene can hold
 * it, and each Op pairs a name with a member function that scene data can call by that name. The
 * names are plain strings, so renaming a method here compiles while scene data still uses the old
 * name; keep the two in step. The state layer receives two functions from PcSettings, which lets
 * it ask for captions and stored bindings without including the menu headers.
 */
#include "game/menus/menu_types.h"

#include "engine/scene_file/field_reader.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/menus/brightness_calibration.h"
#include "game/menus/daily_rewards.h"
#include "game/menus/game_settings.h"
#include "game/menus/main_menu.h"
#include "game/menus/more_settings.h"
#include "game/menus/pc_settings.h"
#include "game/menus/splash_handler.h"
#include "game/menus/store_manager.h"
#include "game/menus/ui_handler.h"
#include "game/state/settings_link.h"

// Run this before loading a scene that uses these types. The settings source goes in first, so it
// is in place before one of the components can be created from scene data.
void RegisterMenuTypes() {
  // The rooms that act on the player's settings read them through the state layer.
  SettingsLink::InstallSource({&PcSettings::Captions, &PcSettings::ApplyStoredBindings});

  using engine::scene_file::RegisterComponent;
  // Neither splash type has an Op: their Start methods launch timed tasks that load the next scene
  // without a button press.
  RegisterComponent<SplashHandler>();
  RegisterComponent<SplashScreen>();
  RegisterComponent<MainMenu>()
      .Op("PlayBtn", &MainMenu::PlayBtn)
      .Op("Exit", &MainMenu::Exit)
      .Op("ResetSaveData", &MainMenu::ResetSaveData);
  RegisterComponent<MenuHandler>()
      .Op("Play", &MenuHandler::Play)
      .Op("Quit", &MenuHandler::Quit)
      .Op("OpenSettingsPanel", &MenuHandler::OpenSettingsPanel)
      .Op("CloseSettingsPanel", &MenuHandler::CloseSettingsPanel)
      .Op("OpenExitPanel", &MenuHandler::OpenExitPanel)
      .Op("CloseExitPanel", &MenuHandler::CloseExitPanel)
      .Op("VolumeValue", &MenuHandler::VolumeValue)
      .Op("SensitivityValue", &MenuHandler::SensitivityValue)
      .Op("ToggleInvertLook", &MenuHandler::ToggleInvertLook)
      .Op("ToggleFullscreen", &MenuHandler::ToggleFullscreen)
      .Op("CycleRenderScale", &MenuHandler::CycleRenderScale)
      .Op("Link", &MenuHandler::Link)
      .Op("SelectControls", &MenuHandler::SelectControls)
      .Op("CheckControls", &MenuHandler::CheckControls)
      .Op("WatchVideoAD_ForCash", &MenuHandler::WatchVideoAD_ForCash)
      .Op("GiveRewardAfterAD", &MenuHandler::GiveRewardAfterAD)
      .Op("ShowBalance", &MenuHandler::ShowBalance);
  RegisterComponent<UIHandler>()
      .Op("ChangeInstructionTxt", &UIHandler::ChangeInstructionTxt)
      .Op("Pause", &UIHandler::Pause)
      .Op("Resume", &UIHandler::Resume)
      .Op("Restart", &UIHandler::Restart)
      .Op("Home", &UIHandler::Home);
  RegisterComponent<PlayerSettings>();
  RegisterComponent<BrightnessCalibration>()
      .Op("Darker", &BrightnessCalibration::Darker)
      .Op("Brighter", &BrightnessCalibration::Brighter)
      .Op("Done", &BrightnessCalibration::Done);
  // The Ops differ in what they take: ListenForKey gets a row number on the page shown, BindKey
  // one string holding action and key, the rest nothing.
  RegisterComponent<MoreSettings>()
      .Op("StepFieldOfView", &MoreSettings::StepFieldOfView)
      .Op("ToggleCrouch", &MoreSettings::ToggleCrouch)
      .Op("ToggleSprint", &MoreSettings::ToggleSprint)
      .Op("StepMusic", &MoreSettings::StepMusic)
      .Op("StepEffects", &MoreSettings::StepEffects)
      .Op("ToggleHeadBob", &MoreSettings::ToggleHeadBob)
      .Op("ToggleCaptions", &MoreSettings::ToggleCaptions)
      .Op("ToggleLargerText", &MoreSettings::ToggleLargerText)
      .Op("StepBrightness", &MoreSettings::StepBrightness)
      .Op("ListenForKey", &MoreSettings::ListenForKey)
      .Op("NextKeysPage", &MoreSettings::NextKeysPage)
      .Op("BindKey", &MoreSettings::BindKey)
      .Op("ResetKeys", &MoreSettings::ResetKeys)
      .Op("Refresh", &MoreSettings::Refresh);
  RegisterComponent<DailyRewards>()
      .Op("InitDailyRewards", &DailyRewards::InitDailyRewards)
      .Op("ShowDailyRewardsPanel", &DailyRewards::ShowDailyRewardsPanel)
      .Op("ClaimReward", &DailyRewards::ClaimReward)
      .Op("AdvanceOneDay", &DailyRewards::AdvanceOneDay);
  // PurchaseVirtualItem takes an index into VirtualItems, so reordering that list in a scene
  // changes what a button with a fixed number buys.
  RegisterComponent<StoreManager>()
      .Op("InitializeStore", &StoreManager::InitializeStore)
      .Op("UpdateCoins", &StoreManager::UpdateCoins)
      .Op("PurchaseVirtualItem", &StoreManager::PurchaseVirtualItem)
      .Op("CloseStore", &StoreManager::CloseStore);
  // These four set preference flags to 1 and save, so calling one twice leaves the same result.
  RegisterComponent<InAppController>()
      .Op("RemoveAds", &InAppController::RemoveAds)
      .Op("UnlockAllTracks", &InAppController::UnlockAllTracks)
      .Op("UnlockAllPlayers", &InAppController::UnlockAllPlayers)
      .Op("UnlockEverything", &InAppController::UnlockEverything);
}
