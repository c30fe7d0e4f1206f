#include "game/state/progress.h"

#include <memory>

#include "game/state/ad_link.h"
#include "game/state/gear.h"
#include "game/state/save_load.h"

namespace Progress {

namespace {
// A record without a gear list (a new game, or a save from before the list) gets the new
// game's list at once, so the store, the board and the mission's tools read the same list
// from the first start on; the gear shop reconciles it with its catalogue as before. A first
// start's pending write carries the list, so it saves nothing of its own then.
void SetUpGearList() {
  if (Gear::SetUpList(*SaveData::Instance) && !SaveLoad::SavingBlocked() && !SaveLoad::FirstStartPending())
    SaveLoad::SaveProgress();
}
}  // namespace

SaveData& EnsureLoaded() {
  GameManager_Utility& session = GameManager_Utility::Instance();
  if (!session.Initialized || !SaveData::Instance) {
    SaveData::Instance = std::make_unique<SaveData>();
    SaveLoad::LoadProgress();
    session.Initialized = true;
    SetUpGearList();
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
  SetUpGearList();
  return *SaveData::Instance;
}

void ForgetRun() {
  GameManager_Utility::Instance().Reset();
  LockPicks::Ended();
  SaveData::Instance.reset();
}

void ResetForTests() {
  ForgetRun();
  AdLink::Set(nullptr);
}

}  // namespace Progress
