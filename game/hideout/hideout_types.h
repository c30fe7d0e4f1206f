// Registers every component of the hideout room (the computer's screens, the mission report
// and the legacy counters) with its designer-callable operations, for scene files.
#pragma once

void RegisterHideoutTypes();
