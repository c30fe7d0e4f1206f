// Scene-file registration of the render components.
#pragma once

namespace engine::render {

// Registers Shape, Camera and SceneLighting with their fields and operations.
void RegisterRenderTypes();

}  // namespace engine::render
