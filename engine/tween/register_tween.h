// Registers the tween component types with the registry and the scene-file loader. The
// program calls it once at start; calling it again changes nothing.
#pragma once

namespace engine::tween {

void RegisterTweenTypes();

}  // namespace engine::tween
