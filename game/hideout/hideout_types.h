// Registers the hideout computer's components and their designer-callable operations.
#pragma once

void RegisterHideoutTypes();
