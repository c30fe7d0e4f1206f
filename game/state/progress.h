// The owner of the game's process-wide state: the saved progress record, the session state and
// the one step that loads the save once per run. Every scene that needs the record (the gameplay
// controller, the menu, the loading screen) and every operation that reads or changes it goes
// through here; nothing else creates, loads or replaces SaveData::Instance.
//
// An operation may be called at any moment (before the first frame, before any start step):
// one that needs the record calls EnsureLoaded(), which runs the shared load step when this run
// has not loaded yet, so an early call sees the player's real progress and can never write
// defaults over it.
#pragma once

#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"

namespace Progress {

// The record of this run, created and loaded from the save file on the first call; a record
// without a gear list gets the new game's list (Gear::NewList) and is saved with it.
SaveData& EnsureLoaded();
// The record when this run has loaded it, else null (never loads).
SaveData* IfLoaded();
// The session state (never saved; lives until the process ends).
GameManager_Utility& Session();
// Progress back to a new game: the save file is deleted and a default record is loaded and
// written in its place (the menu's reset action and the result panel's reset).
SaveData& ResetToNewGame();
// Forgets the record and the session, as a new process starts; the save file is untouched
// (tests run many sessions in one process).
void ForgetRun();
// ForgetRun(), and no ad link installed: the game's state as a fresh process has it (tests).
void ResetForTests();

}  // namespace Progress
