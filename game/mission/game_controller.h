// The mission controller of the gameplay scene: start-up (saved progress, car, gear,
// balance, first-time bonus), level start from its designer record, objective
// progression, the countdown, the win/loss end sequence and the saved level advance.
// Walking and driving, tools and the result panels are further operations of this class
// in their own files.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "game/state/game_manager_utility.h"
#include "game/state/level_records.h"

namespace engine::tween {
class DesignerTween;
}
namespace engine::audio {
class AudioSource;
}
namespace engine::fx {
class MinimapDisplay;
class MinimapRoute;
}  // namespace engine::fx

class GameController : public engine::Behaviour, public MissionEvents {
  SW_COMPONENT(GameController)

  ~GameController() override;

  // The running controller; taken on start when empty or destroyed.
  static engine::Ref<GameController> Instance;

  // ---- designer slots
  std::string PreviousScene;
  std::string NextScene;
  std::vector<Player_Attributes> Players;
  engine::Ref<engine::tween::DesignerTween> HandAnim;
  engine::Ref<engine::tween::DesignerTween> HandCrowBarAnim;
  engine::Ref<engine::tween::DesignerTween> HandGasAnim;
  engine::Ref<engine::SceneObject> FlashLight;
  std::vector<engine::Ref<engine::ui::TextLabel>> currencyTxt;
  engine::Ref<engine::fx::MinimapDisplay> MiniMapCanvas;
  engine::Ref<engine::fx::MinimapRoute> MiniMapRoutes;
  engine::Ref<engine::tween::DesignerTween> HouseDoor;
  engine::Ref<engine::SceneObject> HouseDoorBtn;
  engine::Ref<engine::SceneObject> HouseGate;
  engine::Ref<engine::SceneObject> FlashLightBtn;
  engine::Ref<engine::SceneObject> CrowBarBtn;
  engine::Ref<engine::SceneObject> LockPickBtn;
  engine::Ref<engine::SceneObject> GasBtn;
  engine::Ref<engine::SceneObject> PickItemBtn;
  engine::Ref<engine::SceneObject> NumberPlatePanel;
  engine::Ref<engine::SceneObject> NumberPlateCam;
  engine::Ref<engine::SceneObject> DriveCanvas;
  engine::Ref<engine::SceneObject> Drive_Camera;
  ::PlayerCar PlayerCar;
  engine::Ref<engine::SceneObject> CarPosHouse;
  engine::Ref<engine::SceneObject> LockPickManager;
  engine::Ref<engine::SceneObject> LockPick_Canvas;
  engine::Ref<engine::SceneObject> FPS_Canvas;
  engine::Ref<engine::SceneObject> FPS_Player;
  Game_Dialogues Game_Elements;
  SFX_Objects SFX_Elements;
  int PlayableLevels = 6;
  std::vector<Level_Data> Levels;
  bool ReasonBased = false;
  std::vector<GameOver> States;
  float GameWinDelay = 0;
  float GameLooseDelay = 0;

  // ---- run-time state also visible to other screens
  bool TimerPaused = false;
  // Objectives left in the running level; the session keeps the one count.
  int ObjectivesLeft() const { return GameManager_Utility::Instance().Objectives; }
  float LevelTime = 0;
  bool CarDoorOpen = false;
  engine::Ref<engine::SceneObject> StealObject;

  // ---- level life cycle
  void Start() override;
  void OnDestroy() override;
  void InIt();
  void TaskComplete();
  // The place objective `objective` (counted from 1) asks for is reached, on foot or by car:
  // it counts when it is the current objective, or the next one while the current one is
  // getting into the car (that one is then done too). Any other arrival changes nothing.
  void ReachObjective(int objective);
  void OnLevelCheck(int reasonIndex) override;
  void SetTimerPaused(bool paused) override { TimerPaused = paused; }
  void GameTimer();
  void SetGameOverReason(int reasonIndex);
  void UpdateLevel();
  void UpdateCurrency();
  void EnableWelcome();
  void ShowWelcomePanel();
  void ShowInstruction();
  void ShowInstructionOnBtn();
  void ShowInstructionHouse();
  void ShowInstructionHouseAlarm();
  void DisableAudio();
  void EnableAudio();
  void EnableFlashBtn();

  // ---- walking, driving, number plate and avatars
  void EnableFps();
  void DisableFps();
  void GetinCar();
  void GetOutofCar();
  void OpenCloseCarDoor();
  void StopVehicle();
  void SetCarOnHousePosition();
  void SetCarNumber();
  void EnableNumberPlatePanel();
  void DisableNumberPlatePanel();
  void NumberPlateSet();
  void SwitchPlayer(int PlayerIndex, bool isActive) override;
  // What the hideout computer and the lock-pick minigame ask of the mission (MissionEvents).
  void StartChosenMission() override { InIt(); }
  bool HoldWalkingPlayer() override;
  void ReleaseWalkingPlayer() override { EnableFps(); }
  void HandBackLock() override { UnlockLockPinGate(); }
  // Designer-callable form of SwitchPlayer(index, true).
  void SwitchPlayerTo(int PlayerIndex) { SwitchPlayer(PlayerIndex, true); }

  // ---- burglary tools and stealing (game_controller_tools.cpp)
  void OnOffLight();
  void EnableGasBtn();
  void OpenHouseDoor();
  void UseGas();
  void DisableGas();  // delayed call of UseGas
  void DelightPerson();
  void UseCrowBar();
  void BreakGateChain();  // delayed call of UseCrowBar
  void ActivateGate();
  void UseLockPicking();
  void EnableLockPick();
  void DisableLockPick();
  void UnlockLockPinGate();  // the lock-pick minigame after every ending
  void ActivateStealObjects();
  void DeactivateStealObjects();
  void EnableStealing();
  void DisableStealing();
  void PickStealObject();
  // "Gold ring taken: 2 of 3": the piece `id`'s catalogue name and the level's pieces taken so far.
  std::string TakenText(int id) const;
  void CheckQuiteShoes();
  void GetCaughtByPerson();
  // ---- result actions of the pause and result panels (game_controller_results.cpp)
  // The black-market screen (a LootMarket) that credits the loot of a won mission.
  engine::Ref<engine::SceneObject> LootScreenObj;
  void PauseGame();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  void BailOut();
  void AddCoins();
  void AddCoinsAfterAd();
  void ResetData();

  // The level being played (counted from 1) and its record, or null outside a level.
  int current_level() const { return currentLevel; }
  const Level_Data* CurrentLevelData() const;
  int finish_count() const { return FinishCount; }
  // A level has started and its end sequence has not begun.
  bool level_running() const { return level_running_; }
  // What the player is to do now, for the objective line: the running objective, or after a
  // result what comes next (empty while a running level has no instruction).
  std::string NextStep() const;
  static constexpr const char* kLostNextStep = "Busted. Press Esc and choose Restart to try again.";
  static constexpr const char* kSellNextStep = "Drive home and sell the loot at the black market.";
  static constexpr const char* kBoardNextStep = "Drive home and buy your next job on the mission board.";
  static constexpr const char* kIdleNextStep = "Buy a job on the hideout computer's mission board.";
  static constexpr const char* kPlateNextStep = "Buy a number plate at the orange kiosk outside.";
  // "Mission n chosen: ..." for a chosen mission that has not started.
  static std::string ChosenNextStep(int level);
  bool timer_enabled() const { return isTimerEnabled; }
  const std::string& time_text() const { return time; }
  engine::SceneObject* fx_audio_source() const { return FX_AudioSource.get(); }

  template <class V>
  void Fields(V& v);

 private:
  engine::Task EndSequence();
  void FinishPointStep();
  void ActivateFinishPoint(int k);
  void HideFinishPoint(int k);
  void StartCountdown();
  void ShowMessage(const std::string& text);
  // True when the gear for a tool is there to use; otherwise says what to buy (tools file).
  bool HasGear(int gear);
  void SetFootSoundMute(bool mute);
  // Minimap route: destination = the finish point when it carries a minimap marker / the car.
  void RouteMinimapTo(engine::SceneObject* finish_point);
  void RouteMinimapHome();
  void PlayEffect(const std::string& clip);

  engine::Ref<engine::SceneObject> PlayerMain;
  engine::Ref<engine::SceneObject> AudioSource_Parent;
  engine::Ref<engine::SceneObject> FX_AudioSource;
  int minutes = 0;
  int seconds = 0;
  std::string time;
  int currentLevel = 0;
  int currentPlayer = 0;
  int FinishCount = 0;
  bool isTimerEnabled = false;
  // A level runs from its start until its end sequence; the level whose run ended in this scene
  // load (won or lost) cannot start again before the scene is loaded afresh.
  bool level_running_ = false;
  int ended_level_ = 0;
  bool loss_reason_written_ = false;  // the failure panel's reason line is set for this scene
  engine::Ref<engine::SceneObject> stealObjects;
  engine::Ref<engine::SceneObject> _Gate;
  // While this is the running controller: its balance labels follow the wallet, and the
  // flashlight button shows once the flashlight is owned.
  void LeaveWallet();
  int balance_listener_ = 0;
  int gear_listener_ = 0;
};

template <class V>
void GameController::Fields(V& v) {
  v("PreviousScene", PreviousScene);
  v("NextScene", NextScene);
  v("Players", Players);
  v("LootScreenObj", LootScreenObj);
  v("HandAnim", HandAnim);
  v("HandCrowBarAnim", HandCrowBarAnim);
  v("HandGasAnim", HandGasAnim);
  v("FlashLight", FlashLight);
  v("currencyTxt", currencyTxt);
  v("MiniMapCanvas", MiniMapCanvas);
  v("MiniMapRoutes", MiniMapRoutes);
  v("HouseDoor", HouseDoor);
  v("HouseDoorBtn", HouseDoorBtn);
  v("HouseGate", HouseGate);
  v("FlashLightBtn", FlashLightBtn);
  v("CrowBarBtn", CrowBarBtn);
  v("LockPickBtn", LockPickBtn);
  v("GasBtn", GasBtn);
  v("PickItemBtn", PickItemBtn);
  v("NumberPlatePanel", NumberPlatePanel);
  v("NumberPlateCam", NumberPlateCam);
  v("DriveCanvas", DriveCanvas);
  v("Drive_Camera", Drive_Camera);
  v("PlayerCar", PlayerCar);
  v("CarPosHouse", CarPosHouse);
  v("LockPickManager", LockPickManager);
  v("LockPick_Canvas", LockPick_Canvas);
  v("FPS_Canvas", FPS_Canvas);
  v("FPS_Player", FPS_Player);
  v("Game_Elements", Game_Elements);
  v("SFX_Elements", SFX_Elements);
  v("PlayableLevels", PlayableLevels);
  v("Levels", Levels);
  v("ReasonBased", ReasonBased);
  v("States", States);
  v("GameWinDelay", GameWinDelay);
  v("GameLooseDelay", GameLooseDelay);
}
