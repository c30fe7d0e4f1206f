// Turning a point on the screen into a ray in the world, for picking with Raycast.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine::physics {

// `screen_px` is in pixels from the viewport's top-left corner; `inverse_view_projection` is
// the inverse of projection * view (OpenGL clip space, depth -1..1). The ray starts on the
// near plane and points away from the camera. A degenerate viewport gives a ray along -z
// from the origin.
Ray ScreenPointToRay(const Mat4& inverse_view_projection, Vec2 screen_px, Vec2 viewport_px);
// The same from a camera's view and projection matrices.
Ray ScreenRay(const Mat4& view, const Mat4& projection, Vec2 screen_px, Vec2 viewport_px);

}  // namespace engine::physics
