// Connects the game's ad seam (AdLink) to the advertising controller: installed when a
// controller becomes the instance, cleared when it goes.
#pragma once

namespace app {

// Listens for the controller's arrival and departure (idempotent).
void InstallAdLinkAdapter();

}  // namespace app
