// Registers every component of the lock-pick minigame with its operations, for scene files.
#pragma once

void RegisterLockpickTypes();
