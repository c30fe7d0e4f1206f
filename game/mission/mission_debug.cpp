/*
 * Jumps straight to a chosen level by unlocking it in the save, setting up the session and then
 * starting the controller, which must already exist.
 */
#include "game/mission/mission_debug.h"

#include <string>

#include "engine/core/log.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"
#include "game/state/progress.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"

void MissionDebug::ChooseLevel(int level) {
  GameController* gc = GameController::Instance.get();
  if (!gc) {
    engine::LogWarning("ChooseLevel: no mission controller is running");
    return;
  }
  if (level < 1 || level > static_cast<int>(gc->Levels.size()) || level > SaveData::kTaskCount) {
    engine::LogWarning("ChooseLevel: there is no level " + std::to_string(level));
    return;
  }
  SaveData& save = Progress::EnsureLoaded();
  // Levels count from 1 and flags from 0, so level 3 uses Tasks_Unlock[2]. An already unlocked
  // level causes no save.
  if (static_cast<int>(save.Tasks_Unlock.size()) >= level && !save.Tasks_Unlock[level - 1]) {
    save.Tasks_Unlock[level - 1] = true;
    SaveLoad::SaveProgress();
  }
  GameManager_Utility& session = GameManager_Utility::Instance();
  session.CurrentLevel = level;
  session.GameState = GamePhase::OnMission;
  session.incar = false;
  session.fromlevel = true;
  engine::Log("Debug: level " + std::to_string(level) + " chosen");
  // Comes last, when the session already holds the chosen level and phase.
  gc->InIt();
}
