// The one step that brings the saved progress into this run. Every scene that needs the
// record (the gameplay controller, the menu, the loading screen) calls EnsureLoaded();
// the first call in a run creates SaveData::Instance and loads it from the save file, later
// calls return the same record. Nothing may write the save file before this has run.
#pragma once

#include "game/state/save_data.h"

namespace Progress {

// The record of this run, created and loaded from the save file on the first call.
SaveData& EnsureLoaded();
// The record when this run has loaded it, else null (never loads).
SaveData* IfLoaded();

}  // namespace Progress
