// Registers every game component type for scene files.
#pragma once

void RegisterGameTypes();
