// Registers the components of the state layer (the save notice) for scene files.
#pragma once

void RegisterStateTypes();
