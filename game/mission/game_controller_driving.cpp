// Mission controller: walking and driving, the car at the hideout, the number plate, avatar
// switching and the minimap route.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/minimap.h"
#include "engine/physics/first_person_controller.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/ui/canvas_group.h"
#include "game/mission/driving/change_no_plate.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"

using engine::Ref;
using engine::SceneObject;

namespace {
// Drag while the car is driven; StopVehicle puts the parked value back, so the two methods must
// stay a pair.
constexpr float kDrivingDrag = 0.01f;
constexpr float kParkedDrag = 5.0f;
constexpr float kPlateSetDelay = 1.0f;

void SetActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* p = o.get()) p->SetActive(active);
}

engine::fx::MinimapCamera* MinimapCameraOf(SceneObject* o) {
  return o ? o->GetComponentInChildren<engine::fx::MinimapCamera>(true) : nullptr;
}

// Where the car's origin goes to stand on its wheels at a parking place: above the ground found
// under the place (or the place itself when nothing is below), by the wheels' reach with the
// suspension half way in, so the car settles on its springs instead of resting on its body.
engine::Vec3 StandingPosition(const engine::physics::VehicleController& car, engine::Vec3 place) {
  // With a wheel radius of 0.4, a wheel height of 0.1 and a rest length of 0.3 this gives 0.4 -
  // 0.1 + 0.15 = 0.45, so over ground at y = 2 the origin goes to y = 2.45.
  const float clearance = car.wheelRadius - car.wheelHeight + 0.5f * car.suspensionRestLength;
  float ground = place.y;
  if (engine::physics::PhysicsModule* physics = engine::physics::CurrentPhysics()) {
    constexpr float kProbeAbove = 2.0f;
    constexpr float kProbeDepth = 6.0f;
    // The car's own layer is cut from the mask, or a car already at the place could be hit and set
    // on top of itself. For layer 8, bit 8 is cleared; other objects on that layer are skipped
    // too. The & 31 keeps the shift within 32 bits.
    const uint32_t not_the_car = ~(1u << (static_cast<uint32_t>(car.scene_object()->layer) & 31u));
    // The ray starts 2 above the place and is 6 long, so it finds ground from 2 above to 4 below
    // it.
    if (auto hit =
            physics->Raycast(place + engine::Vec3{0, kProbeAbove, 0}, {0, -1, 0}, kProbeDepth, not_the_car))
      ground = hit->point.y;
  }
  return {place.x, ground + clearance, place.z};
}
}  // namespace

void GameController::EnableFps() {
  SetActive(FPS_Canvas, true);
  SetActive(FPS_Player, true);
}

void GameController::DisableFps() {
  SetActive(FPS_Canvas, false);
  SetActive(FPS_Player, false);
}

// Leaves CarDoorOpen alone; OpenCloseCarDoor keeps that flag, so a direct call here does not
// change what the next toggle does.
void GameController::GetinCar() {
  engine::physics::VehicleController* car = PlayerCar.CarController.get();
  if (car) {
    car->StartEngine();
    car->SetControllerEnabled(true);
    car->SetAcceptInput(true);
    car->SetDrag(kDrivingDrag);
  }
  SetActive(Drive_Camera, true);
  SetActive(DriveCanvas, true);
  DisableFps();
  // Off while driving; GetOutofCar turns it on again.
  SetActive(PlayerCar.BackTrigger, false);
  if (auto* route = MiniMapRoutes.get(); route && car) route->SetStart(car->scene_object());
  if (auto* display = MiniMapCanvas.get(); display && car)
    display->SetCamera(MinimapCameraOf(car->scene_object()));

  GameManager_Utility& session = GameManager_Utility::Instance();
  // Only the first boarding of a mission counts as an objective: GetOutofCar does not clear incar,
  // so getting out and in again completes nothing more.
  if (session.GameState == GamePhase::OnMission && !session.incar) {
    TaskComplete();
    session.incar = true;
  }
  // Outside a mission, or once the level has ended, the way leads home.
  if (session.GameState == GamePhase::Idle || (!level_running_ && ended_level_ != 0))
    if (auto* route = MiniMapRoutes.get()) route->SetDestination(CarPosHouse.get());
}

// Reverses GetinCar, with the car stopped before the view changes. Without a PlayerPos the walker
// reappears where it was last left.
void GameController::GetOutofCar() {
  StopVehicle();
  SetActive(Drive_Camera, false);
  SetActive(DriveCanvas, false);
  SetActive(FPS_Canvas, true);
  if (SceneObject* player = FPS_Player.get()) {
    if (SceneObject* pos = PlayerCar.PlayerPos.get()) {
      if (auto* fps = player->GetComponent<engine::physics::FirstPersonController>())
        fps->Teleport(pos->transform.position(), pos->transform.rotation());
      else
        player->transform.SetPositionAndRotation(pos->transform.position(), pos->transform.rotation());
    }
    // Shown only after the move, so the walker is never active at the spot where it boarded.
    player->SetActive(true);
  }
  SetActive(PlayerCar.BackTrigger, true);
  if (auto* route = MiniMapRoutes.get()) route->SetStart(FPS_Player.get());
  if (auto* display = MiniMapCanvas.get()) display->SetCamera(MinimapCameraOf(FPS_Player.get()));
}

// CarDoorOpen stands for being in the car: false boards and sets it, true gets out and clears it.
void GameController::OpenCloseCarDoor() {
  const bool was_open = CarDoorOpen;
  CarDoorOpen = !CarDoorOpen;
  if (was_open)
    GetOutofCar();
  else
    GetinCar();
}

void GameController::StopVehicle() {
  engine::physics::VehicleController* car = PlayerCar.CarController.get();
  if (!car) return;
  car->SetVelocity({0, 0, 0});
  car->StopEngine();  // a parked car is silent
  car->SetControllerEnabled(false);
  car->SetAcceptInput(false);
  car->SetDrag(kParkedDrag);
}

// Stops the car before moving it, so no speed is carried to the parking place. Without a
// CarPosHouse the car is still stopped and shown, but stays where it is.
void GameController::SetCarOnHousePosition() {
  StopVehicle();
  engine::physics::VehicleController* car = PlayerCar.CarController.get();
  if (car) {
    if (SceneObject* park = CarPosHouse.get())
      car->Teleport(StandingPosition(*car, park->transform.position()), park->transform.rotation());
    car->scene_object()->SetActive(true);
  }
  // The car is shown whether owned or not; the trigger is switched on only once GotCar is set.
  if (Progress::EnsureLoaded().GotCar) SetActive(PlayerCar.BackTrigger, true);
}

void GameController::SetCarNumber() {
  if (SceneObject* panel = NumberPlatePanel.get())
    if (auto* plate = panel->GetComponent<ChangeNoPlate>()) plate->SetCarNumber();
}

void GameController::EnableNumberPlatePanel() {
  SetActive(NumberPlatePanel, true);
  SetActive(NumberPlateCam, true);
  SetActive(FPS_Canvas, false);
  SetActive(FPS_Player, false);
}

// The panel stays up for the delay. The method is found by name, so renaming NumberPlateSet means
// changing this string as well.
void GameController::DisableNumberPlatePanel() { Invoke("NumberPlateSet", kPlateSetDelay); }

void GameController::NumberPlateSet() {
  SetActive(NumberPlatePanel, false);
  SetActive(NumberPlateCam, false);
  SetActive(FPS_Canvas, true);
  SetActive(FPS_Player, true);
  SaveData& save = Progress::EnsureLoaded();
  // Read before GotCar is overwritten, as it would otherwise be false every time. GotCar must in
  // turn be set before SetCarOnHousePosition, which checks it for the trigger. A later plate
  // change leaves the car where it stands.
  const bool first_car = !save.GotCar;
  save.GotCar = true;
  SaveLoad::SaveProgress();
  // The first plate hands over the car, parked at the hideout and ready to board.
  if (first_car) SetCarOnHousePosition();
  TaskComplete();
}

// isActive only decides whether the previous avatar is hidden first; the chosen one is shown
// either way. With two players, indexes 0 and 1 are valid, and 2 logs an error and changes
// nothing.
void GameController::SwitchPlayer(int PlayerIndex, bool isActive) {
  if (PlayerIndex < 0 || PlayerIndex >= static_cast<int>(Players.size())) {
    engine::LogError("Player at index-> " + std::to_string(PlayerIndex) + " does not exist !");
    return;
  }
  if (PlayerMain && isActive) PlayerMain->SetActive(false);
  currentPlayer = PlayerIndex;
  // The other players lose only their controls here; their objects are not hidden by this loop.
  // When both kinds of controls are flagged, the canvas group wins and the controls object is left
  // untouched.
  for (int i = 0; i < static_cast<int>(Players.size()); ++i) {
    Player_Attributes& p = Players[i];
    const bool on = i == currentPlayer;
    if (on) SetActive(p.PlayerObject, true);
    if (p.isCanvasGroup) {
      if (auto* g = p._PlayerControlsGroup.get()) {
        g->alpha = on ? 1.0f : 0.0f;
        g->interactable = on;
        g->blocks_raycasts = on;
      }
    } else if (p.isGameObject) {
      SetActive(p._PlayerControlsObject, on);
    }
  }
  PlayerMain = Players[PlayerIndex].PlayerObject;
  SetActive(PlayerMain, true);
}

void GameController::SetFootSoundMute(bool mute) {
  if (SceneObject* player = FPS_Player.get())
    if (auto* fps = player->GetComponent<engine::physics::FirstPersonController>()) fps->FootSoundMute = mute;
}

void GameController::RouteMinimapTo(SceneObject* finish_point) {
  // A finish point without a marker keeps the previous destination instead of clearing it.
  if (!finish_point || !finish_point->GetComponent<engine::fx::MinimapMarker>()) return;
  if (auto* route = MiniMapRoutes.get()) route->SetDestination(finish_point);
}

// The destination is the car itself; the parking place becomes the destination in GetinCar, when
// no mission is on or the level has ended.
void GameController::RouteMinimapHome() {
  auto* route = MiniMapRoutes.get();
  engine::physics::VehicleController* car = PlayerCar.CarController.get();
  if (route && car) route->SetDestination(car->scene_object());
}
