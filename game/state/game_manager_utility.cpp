/*
 * Turns session events into calls on the registered mission controller. The session's own count or
 * status changes first, so the controller's level check already sees the new value.
 */
#include "game/state/game_manager_utility.h"

#include "engine/core/log.h"

GameManager_Utility& GameManager_Utility::Instance() {
  static GameManager_Utility instance;
  return instance;
}

// With Objectives at 1 the count is 0 by the time OnLevelCheck runs; at 0 it stays 0 and the check
// still runs.
void GameManager_Utility::TaskComplete() {
  CountObjectiveDone();
  if (mission_) mission_->OnLevelCheck(0);
}

void GameManager_Utility::GameLoose(int reasonIndex) {
  // The status is also the latch: it is set before the controller is told, so a GameLoose call
  // made from inside OnLevelCheck ends here with the warning.
  if (GameStatus == kLoose) {
    engine::LogWarning("Game loose being called multiple times !");
    return;
  }
  GameStatus = kLoose;
  if (mission_) mission_->OnLevelCheck(reasonIndex);
}

namespace {
void NoMission(const char* what) {
  engine::LogWarning(std::string(what) + ": no mission controller is running; nothing changed");
}
}  // namespace

void GameManager_Utility::SwitchPlayer(int index, bool active) {
  if (!mission_) return NoMission("SwitchPlayer");
  mission_->SwitchPlayer(index, active);
}

void GameManager_Utility::PauseTimer() {
  if (!mission_) return NoMission("PauseTimer");
  mission_->SetTimerPaused(true);
}

void GameManager_Utility::ResumeTimer() {
  if (!mission_) return NoMission("ResumeTimer");
  mission_->SetTimerPaused(false);
}
