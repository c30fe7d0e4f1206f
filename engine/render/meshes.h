// Geometry of the unit primitives: shared-vertex triangle lists, counter-clockwise seen from outside.
// Faces are flat-shaded in the shader from screen-space derivatives, so no normals are stored.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace engine::render {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<std::uint16_t> indices;  // three per triangle
};

// The low-poly mesh of a primitive, sized as MeshKind documents.
MeshData BuildMesh(MeshKind kind);

}  // namespace engine::render
