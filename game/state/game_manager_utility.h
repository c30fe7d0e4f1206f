// The session state: what outlives a scene load but is never saved. One per process,
// created on first use.
#pragma once

#include <string>
#include <vector>

#include "game/state/game_phase.h"

// A picked item as the session keeps it: the item's scene object may be gone (a retry or
// next-level load destroys it), so the entry holds the item's ID itself.
struct PickedItem {
  int ID = 0;
};

// What the session and the other rooms ask of the running mission controller. The gameplay
// scene's controller registers itself when it starts and leaves when it is destroyed; nothing
// looks a controller up, so the state layer and the other rooms know nothing of the mission
// code.
class MissionEvents {
 public:
  virtual void OnLevelCheck(int reasonIndex) = 0;
  virtual void SetTimerPaused(bool paused) = 0;
  virtual void SwitchPlayer(int index, bool active) = 0;
  // The hideout computer was closed with a mission chosen: the level starts.
  virtual void StartChosenMission() = 0;
  // The hideout computer holds the walking player while it is open: true when a walking player
  // was shown and is now held, false when there was none to hold.
  virtual bool HoldWalkingPlayer() = 0;
  virtual void ReleaseWalkingPlayer() = 0;
  // The lock-pick minigame is over: the mission takes the player back.
  virtual void HandBackLock() = 0;

 protected:
  ~MissionEvents() = default;
};

class GameManager_Utility {
 public:
  static GameManager_Utility& Instance();

  GamePhase GameState = GamePhase::Idle;
  bool fromlevel = false;
  bool incar = false;
  bool Initialized = false;
  int CurrentLevel = 0;
  int CurrentPlayer = 0;
  std::string GameStatus;
  int Objectives = 0;  // objectives left in the running level: the one count of them
  int SessionStatus = 0;
  std::vector<PickedItem> ItemList;
  std::vector<PickedItem> TempItemList;
  bool CanSteal = false;
  // Said once when the gameplay scene next starts: what the result action that reloads it leads to.
  std::string ArrivalNote;

  // One objective done (never below 0), then the mission controller checks the level.
  void TaskComplete();
  // Only the count: one objective done, never below 0.
  void CountObjectiveDone() {
    if (Objectives > 0) Objectives -= 1;
  }
  // The running level is lost for `reasonIndex` (0 alarm, 1 time out or caught); a second
  // call only warns.
  void GameLoose(int reasonIndex);
  // These reach the registered controller; without one they warn and change nothing.
  void SwitchPlayer(int index, bool active);
  void PauseTimer();
  void ResumeTimer();
  void UpdateInventory() {}

  // The controller the session reports to; a controller leaving clears only itself.
  void SetMission(MissionEvents* mission) { mission_ = mission; }
  void LeaveMission(MissionEvents* mission) {
    if (mission_ == mission) mission_ = nullptr;
  }
  MissionEvents* mission() const { return mission_; }

  bool IsLost() const { return GameStatus == kLoose; }
  // Back to a fresh session, as a new process starts (tests run many sessions in one).
  void Reset() { *this = GameManager_Utility(); }
  static constexpr const char* kLoose = "Loose";

 private:
  GameManager_Utility() = default;
  MissionEvents* mission_ = nullptr;
};
