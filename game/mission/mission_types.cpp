/*
 * Ties the mission's C++ classes to scene data. One function registers each component type once,
 * and chained Op calls give some of its methods a text name by which scene data can call them. The
 * classes' own Fields templates name their data, so the two together form what a scene can set and
 * call. The order of the registrations carries no meaning here, but the texts do: scenes refer to
 * operations by them, so a changed text must be changed in the scene data too.
 */
#include "game/mission/mission_types.h"

#include "engine/audio/audio_source.h"
#include "engine/fx/minimap.h"
#include "engine/physics/first_person_controller.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/render/block_text.h"
#include "engine/render/camera.h"
#include "engine/scene_file/field_reader.h"
#include "engine/tween/designer_tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "game/mission/burglary/gas_range.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/burglary/item_id.h"
#include "game/mission/burglary/loot_rooms.h"
#include "game/mission/burglary/ray_cast_detector.h"
#include "game/mission/driving/car_dashboard.h"
#include "game/mission/driving/change_no_plate.h"
#include "game/mission/driving/plate_display.h"
#include "game/mission/driving/plate_rules.h"
#include "game/mission/game_controller.h"
#include "game/mission/hud/gas_hint.h"
#include "game/mission/hud/gate_hint.h"
#include "game/mission/hud/gear_hud.h"
#include "game/mission/hud/key_hint.h"
#include "game/mission/hud/mission_hud.h"
#include "game/mission/hud/stealth_watch.h"
#include "game/mission/mission_debug.h"
#include "game/mission/night/light_switch.h"
#include "game/mission/night/night_look.h"
#include "game/mission/triggers/event_triggerer.h"
#include "game/mission/triggers/scene_scripts.h"
#include "game/mission/triggers/trigger_components.h"
#include "game/mission/walk_style.h"

// Has to run before a scene that uses these components is loaded, because the loader can only
// build types it has been told about. It also installs the walking settings hook, which passes a
// plain function pointer, so the settings side can reach the walkers without naming WalkStyle
// itself.
void RegisterMissionTypes() {
  // The settings page's walking choices reach the walkers of the running scenes.
  SettingsLink::InstallWalkers(&WalkStyle::ApplyToScenes);

  using GC = GameController;
  // The text and the method name agree throughout this list except for "SwitchPlayer", which calls
  // SwitchPlayerTo. Renaming a method in C++ therefore needs only the pointer changed here, while
  // the text must stay as the scenes have it.
  engine::scene_file::RegisterComponent<GameController>()
      .Op("InIt", &GC::InIt)
      .Op("TaskComplete", &GC::TaskComplete)
      .Op("ReachObjective", &GC::ReachObjective)
      .Op("OnLevelCheck", &GC::OnLevelCheck)
      .Op("GameTimer", &GC::GameTimer)
      .Op("SetGameOverReason", &GC::SetGameOverReason)
      .Op("UpdateLevel", &GC::UpdateLevel)
      .Op("UpdateCurrency", &GC::UpdateCurrency)
      .Op("EnableWelcome", &GC::EnableWelcome)
      .Op("ShowWelcomePanel", &GC::ShowWelcomePanel)
      .Op("ShowInstruction", &GC::ShowInstruction)
      .Op("ShowInstructionOnBtn", &GC::ShowInstructionOnBtn)
      .Op("ShowInstructionHouse", &GC::ShowInstructionHouse)
      .Op("ShowInstructionHouseAlarm", &GC::ShowInstructionHouseAlarm)
      .Op("DisableAudio", &GC::DisableAudio)
      .Op("EnableAudio", &GC::EnableAudio)
      .Op("EnableFlashBtn", &GC::EnableFlashBtn)
      .Op("EnableFps", &GC::EnableFps)
      .Op("DisableFps", &GC::DisableFps)
      .Op("GetinCar", &GC::GetinCar)
      .Op("GetOutofCar", &GC::GetOutofCar)
      .Op("OpenCloseCarDoor", &GC::OpenCloseCarDoor)
      .Op("StopVehicle", &GC::StopVehicle)
      .Op("SetCarOnHousePosition", &GC::SetCarOnHousePosition)
      .Op("SetCarNumber", &GC::SetCarNumber)
      .Op("EnableNumberPlatePanel", &GC::EnableNumberPlatePanel)
      .Op("DisableNumberPlatePanel", &GC::DisableNumberPlatePanel)
      .Op("NumberPlateSet", &GC::NumberPlateSet)
      .Op("SwitchPlayer", &GC::SwitchPlayerTo)
      // burglary tools and stealing
      .Op("OnOffLight", &GC::OnOffLight)
      .Op("EnableGasBtn", &GC::EnableGasBtn)
      .Op("OpenHouseDoor", &GC::OpenHouseDoor)
      .Op("UseGas", &GC::UseGas)
      .Op("DisableGas", &GC::DisableGas)
      .Op("DelightPerson", &GC::DelightPerson)
      .Op("UseCrowBar", &GC::UseCrowBar)
      .Op("BreakGateChain", &GC::BreakGateChain)
      .Op("ActivateGate", &GC::ActivateGate)
      .Op("UseLockPicking", &GC::UseLockPicking)
      .Op("EnableLockPick", &GC::EnableLockPick)
      .Op("DisableLockPick", &GC::DisableLockPick)
      .Op("UnlockLockPinGate", &GC::UnlockLockPinGate)
      .Op("ActivateStealObjects", &GC::ActivateStealObjects)
      .Op("DeactivateStealObjects", &GC::DeactivateStealObjects)
      .Op("EnableStealing", &GC::EnableStealing)
      .Op("DisableStealing", &GC::DisableStealing)
      .Op("PickStealObject", &GC::PickStealObject)
      .Op("CheckQuiteShoes", &GC::CheckQuiteShoes)
      .Op("GetCaughtByPerson", &GC::GetCaughtByPerson)
      // the result panels' actions
      .Op("PauseGame", &GC::PauseGame)
      .Op("ResumeGame", &GC::ResumeGame)
      .Op("RetryLevel", &GC::RetryLevel)
      .Op("NextLevel", &GC::NextLevel)
      .Op("MainMenu", &GC::MainMenu)
      .Op("BailOut", &GC::BailOut)
      .Op("AddCoins", &GC::AddCoins)
      .Op("AddCoinsAfterAd", &GC::AddCoinsAfterAd)
      .Op("ResetData", &GC::ResetData);
  // SetCarNumber is also an operation of GameController. The two do not clash, because each Op
  // chain belongs to the component type it was started on; ShowInstruction is shared in the same
  // way by GameController and GameTutorial.
  engine::scene_file::RegisterComponent<ChangeNoPlate>()
      .Op("GetNameInputFieldHandler", &ChangeNoPlate::GetNameInputFieldHandler)
      .Op("SetCarNumber", &ChangeNoPlate::SetCarNumber);
  // Offers no operations because it sits on the calling side: its event slots are fields filled in
  // by the scene, and they are what invokes operations like the ones above.
  engine::scene_file::RegisterComponent<EventTriggerer>();

  // burglary: items, gates, the aim, and the generic trigger and scene-script components
  engine::scene_file::RegisterComponent<ItemID>()
      .Op("SetToSteal", &ItemID::SetToSteal)
      .Op("SetToNormal", &ItemID::SetToNormal);
  // The lower-case first letter of setOpenState is part of the operation's name, matching the
  // method, so it should not be tidied on one side alone.
  engine::scene_file::RegisterComponent<GateScript>()
      .Op("setOpenState", &GateScript::setOpenState)
      .Op("BreakChain", &GateScript::BreakChain);
  // A component without operations is still registered, since registration is also what lets a
  // scene create it and fill in its fields.
  engine::scene_file::RegisterComponent<Breaker>();
  engine::scene_file::RegisterComponent<GasRange>();
  engine::scene_file::RegisterComponent<LootRooms>().Op("MarkLevel", &LootRooms::MarkLevel);
  engine::scene_file::RegisterComponent<RayCastDetector>().Op("UseSwitch", &RayCastDetector::UseSwitch);
  engine::scene_file::RegisterComponent<TriggerEventInvoker>();
  engine::scene_file::RegisterComponent<EventTriggerHandler>();
  engine::scene_file::RegisterComponent<CustomEvent>();
  engine::scene_file::RegisterComponent<EnableDisableEventHandler>()
      .Op("ShowBanner", &EnableDisableEventHandler::ShowBanner)
      .Op("HideBanner", &EnableDisableEventHandler::HideBanner);
  engine::scene_file::RegisterComponent<HideObject>().Op("Hide", &HideObject::Hide);
  engine::scene_file::RegisterComponent<SpriteSwap>().Op("SwapSprites", &SpriteSwap::SwapSprites);
  // Needs no operations: the camera is worked by the mouse wheel and the W, A, S and D keys, which
  // it polls itself.
  engine::scene_file::RegisterComponent<CameraControls>();
  // The bound argument is the step number counted from 1. A call for a step other than the current
  // one does nothing, so a button may stay bound to its step after that step is done.
  engine::scene_file::RegisterComponent<GameTutorial>().Op("ShowInstruction", &GameTutorial::ShowInstruction);
  // Turns by itself every frame from its scene fields, with nothing for a designer to call.
  engine::scene_file::RegisterComponent<ObjectRotator>();
  // These operations take an argument, an int for ChooseLevel and a string for the other two, so a
  // script can pass the level number, the object path or the "x,z" text directly.
  engine::scene_file::RegisterComponent<MissionDebug>()
      .Op("ChooseLevel", &MissionDebug::ChooseLevel)
      .Op("PlaceNear", &MissionDebug::PlaceNear)
      .Op("PlaceAt", &MissionDebug::PlaceAt);
  engine::scene_file::RegisterComponent<GearHud>();
  // ResetWatch is the watch's one operation. Losses and gassing are not bound by designers; they
  // reach the watch from the mission code through MissionSignals.
  engine::scene_file::RegisterComponent<StealthWatch>().Op("ResetWatch", &StealthWatch::ResetWatch);

  // presentation around the rules: plate field, mission HUD, dashboard
  engine::scene_file::RegisterComponent<PlateRules>();
  engine::scene_file::RegisterComponent<MissionHud>();
  // Has no operation for a new plate, because it compares its texts with the saved plate every
  // frame and picks the change up by itself.
  engine::scene_file::RegisterComponent<PlateDisplay>();
  engine::scene_file::RegisterComponent<KeyHint>().Op("Apply", &KeyHint::Apply);
  engine::scene_file::RegisterComponent<GateHint>();
  engine::scene_file::RegisterComponent<GasHint>();
  engine::scene_file::RegisterComponent<WalkStyle>();
  // Toggle suits a button, as it flips whatever the state is; SetOn takes a bool and suits an
  // event that must end in a known state even when it fires twice.
  engine::scene_file::RegisterComponent<LightSwitch>()
      .Op("Toggle", &LightSwitch::Toggle)
      .Op("SetOn", &LightSwitch::SetOn);
  // The blend between day and night runs without being called; Snap is there for moments when the
  // look must change at once.
  engine::scene_file::RegisterComponent<NightLook>().Op("Snap", &NightLook::Snap);
  engine::scene_file::RegisterComponent<CarDashboard>().Op("ToggleHeadlights",
                                                           &CarDashboard::ToggleHeadlights);
}
