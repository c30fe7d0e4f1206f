#include "game/state/progress.h"

#include <memory>

#include "game/state/ad_link.h"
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

GameManager_Utility& Session() { return GameManager_Utility::Instance(); }

SaveData& ResetToNewGame() {
  // The file is replaced only once this run has seen it: a reset before the load must not
  // delete progress the run never read.
  EnsureLoaded();
  SaveData::Instance.reset();
  SaveLoad::DeleteProgress();
  SaveData::Instance = std::make_unique<SaveData>();
  SaveLoad::LoadProgress();
  SaveLoad::WritePendingSave();  // a reset is a change of its own: on disk at once
  GameManager_Utility::Instance().Initialized = true;
  return *SaveData::Instance;
}

void ForgetRun() {
  GameManager_Utility::Instance().Reset();
  SaveData::Instance.reset();
}

void ResetForTests() {
  ForgetRun();
  AdLink::Set(nullptr);
}

}  // namespace Progress
