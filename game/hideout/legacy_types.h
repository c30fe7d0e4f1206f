// Registers the legacy counter components (DataHolder, RobberInventory, Data_Preferences).
#pragma once

void RegisterLegacyTypes();
