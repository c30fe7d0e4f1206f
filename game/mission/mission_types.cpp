#include "game/mission/mission_types.h"

#include "engine/audio/audio_source.h"
#include "engine/fx/minimap.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/scene_file/field_reader.h"
#include "engine/tween/designer_tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/mission/change_no_plate.h"
#include "game/mission/event_triggerer.h"
#include "game/mission/game_controller.h"

void RegisterMissionTypes() {
  using GC = GameController;
  engine::scene_file::RegisterComponent<GameController>()
      .Op("InIt", &GC::InIt)
      .Op("TaskComplete", &GC::TaskComplete)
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
      .Op("SwitchPlayer", &GC::SwitchPlayerTo);
  engine::scene_file::RegisterComponent<ChangeNoPlate>()
      .Op("GetNameInputFieldHandler", &ChangeNoPlate::GetNameInputFieldHandler)
      .Op("SetCarNumber", &ChangeNoPlate::SetCarNumber);
  engine::scene_file::RegisterComponent<EventTriggerer>();
}
