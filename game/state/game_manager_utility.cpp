#include "game/state/game_manager_utility.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/mission/game_controller.h"

GameManager_Utility& GameManager_Utility::Instance() {
  static GameManager_Utility instance;
  return instance;
}

void GameManager_Utility::TaskComplete() {
  if (Objectives > 0) Objectives -= 1;
  if (GameController* gc = GameController::Instance.get()) gc->OnLevelCheck(0);
}

void GameManager_Utility::GameLoose(int reasonIndex) {
  if (GameStatus == kLoose) {
    engine::LogWarning("Game loose being called multiple times !");
    return;
  }
  GameStatus = kLoose;
  if (GameController* gc = GameController::Instance.get()) gc->OnLevelCheck(reasonIndex);
}

namespace {
GameController* TaggedController() {
  engine::SceneObject* o = engine::FindWithTag("GameController");
  return o ? o->GetComponent<GameController>() : nullptr;
}
}  // namespace

void GameManager_Utility::SwitchPlayer(int index, bool active) {
  if (GameController* gc = TaggedController()) gc->SwitchPlayer(index, active);
}

void GameManager_Utility::PauseTimer() {
  if (GameController* gc = TaggedController()) gc->TimerPaused = true;
}

void GameManager_Utility::ResumeTimer() {
  if (GameController* gc = TaggedController()) gc->TimerPaused = false;
}
