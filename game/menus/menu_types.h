// Registers the menu, reward and store components for scene files.
#pragma once

void RegisterMenuTypes();
