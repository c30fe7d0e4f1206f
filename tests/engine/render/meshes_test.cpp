// The unit primitives' geometry: the documented sizes, outward winding and closed surfaces.
#include "engine/render/meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

namespace engine::render {
namespace {

// Each table row pairs a mesh kind with the bounds and topology expected of it, and one
// parameterized test runs per row. The test builds the mesh, compares its bounding box, then walks
// the triangles once, checking the winding and tallying directed edges. For closed kinds the tally
// is examined after the walk, since an edge's partner may come from a later triangle.
struct ShapeCase {
  MeshKind kind;
  Vec3 min, max;
  bool closed;       // every edge shared by exactly two triangles, one each way
  Vec3 flat_normal;  // for open (flat) kinds: the side the face looks at
};

const ShapeCase kShapes[] = {
    {MeshKind::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {}},
    {MeshKind::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {}},
    {MeshKind::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {}},
    {MeshKind::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true, {}},
    {MeshKind::Plane, {-5, 0, -5}, {5, 0, 5}, false, {0, 1, 0}},
    {MeshKind::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false, {0, 0, 1}},
};

class MeshShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapeTest, HasTheDocumentedSizeAndFacesOutward) {
  const ShapeCase& c = GetParam();
  MeshData mesh = BuildMesh(c.kind);
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);

  // Seeded from a real vertex: starting at zero would stretch the box of an off-centre mesh to the
  // origin.
  Vec3 lo = mesh.positions.front(), hi = lo;
  for (Vec3 p : mesh.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  for (auto [actual, expected] : {std::pair{lo, c.min}, std::pair{hi, c.max}}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
  }

  // Keyed by vertex index in travel order, so 3-7 and 7-3 count separately, and coincident
  // vertices with different indices do not join.
  std::map<std::pair<int, int>, int> edges;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    int i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    for (int v : i) ASSERT_LT(v, static_cast<int>(mesh.positions.size()));
    Vec3 a = mesh.positions[i[0]], b = mesh.positions[i[1]], d = mesh.positions[i[2]];
    Vec3 normal = Cross(b - a, d - a);
    ASSERT_GT(normal.Length(), 1e-6f) << "degenerate triangle " << t / 3;
    if (c.closed) {
      // Centred convex shapes: a face looks away from the centre.
      EXPECT_GT(Dot(normal, (a + b + d) / 3.0f), 0.0f) << "triangle " << t / 3 << " faces inward";
    } else {
      // Normalized so that triangle size doesn't matter; 0.999 allows a tilt of about 2.6 degrees.
      EXPECT_GT(Dot(normal.Normalized(), c.flat_normal), 0.999f);
    }
    for (int e = 0; e < 3; ++e) ++edges[{i[e], i[(e + 1) % 3]}];
  }
  if (c.closed) {
    for (const auto& [edge, count] : edges) {
      // A count of 2 means two triangles run along the edge the same way, so their windings
      // disagree.
      EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u)
          << "open edge " << edge.first << "-" << edge.second;
    }
  }
  EXPECT_LT(mesh.positions.size(), 200u) << "primitives are meant to stay low-poly";
}

// Test names come from the kind, so a second row of the same kind would clash.
INSTANTIATE_TEST_SUITE_P(AllKinds, MeshShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(MeshKindName(info.param.kind)); });

}  // namespace
}  // namespace engine::render
