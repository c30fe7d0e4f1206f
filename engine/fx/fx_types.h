// Scene-file registration of the effect components.
#pragma once

namespace engine::fx {

// Registers HighlightOutline, MinimapCamera, MinimapMarker, MinimapRoute and MinimapDisplay with
// their fields and operations.
void RegisterFxTypes();

}  // namespace engine::fx
