// Registers the mission components for scene files, with their designer-callable operations.
#pragma once

void RegisterMissionTypes();
