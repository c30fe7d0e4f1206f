#include "game/state/progress.h"

#include <memory>

#include "game/state/game_manager_utility.h"
#include "game/state/save_load.h"

namespace Progress {

SaveData& EnsureLoaded() {
  GameManager_Utility& session = GameManager_Utility::Instance();
  if (!session.Initialized || !SaveData::Instance) {
    SaveData::Instance = std::make_unique<SaveData>();
    SaveLoad::LoadProgress();
    session.Initialized = true;
  }
  return *SaveData::Instance;
}

SaveData* IfLoaded() {
  return GameManager_Utility::Instance().Initialized ? SaveData::Instance.get() : nullptr;
}

}  // namespace Progress
