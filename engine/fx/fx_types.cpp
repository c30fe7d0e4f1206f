// Registers the effect components for scene files and designer calls.
#include "engine/fx/fx_types.h"

#include "engine/fx/highlight_outline.h"
#include "engine/fx/minimap.h"
#include "engine/scene_file/field_reader.h"

namespace engine::fx {

// Makes one registration call per component type and chains onto it the named operations that type
// offers.
void RegisterFxTypes() {
  scene_file::RegisterComponent<HighlightOutline>().Op("SetEnabled", &Component::SetEnabled);
  scene_file::RegisterComponent<MinimapCamera>();
  scene_file::RegisterComponent<MinimapMarker>();
  scene_file::RegisterComponent<MinimapRoute>()
      .Op("SetStart", &MinimapRoute::SetStart)
      .Op("SetDestination", &MinimapRoute::SetDestination);
  // The operation takes a scene object, not a camera: ShowCameraOf searches that object and its
  // descendants for one.
  scene_file::RegisterComponent<MinimapDisplay>().Op("SetCamera", &MinimapDisplay::ShowCameraOf);
}

}  // namespace engine::fx
