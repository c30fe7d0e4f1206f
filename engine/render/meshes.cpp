// Low-poly unit primitives. Round shapes are surfaces of revolution around y ("lathes") built from a
// profile of (radius, height) points; the poles are single vertices.
#include "engine/render/meshes.h"

#include <cmath>
#include <utility>

namespace engine::render {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSegments = 8;  // low-poly, and cheap for a software rasteriser

void AddTriangle(MeshData& mesh, int a, int b, int c) {
  mesh.indices.push_back(static_cast<std::uint16_t>(a));
  mesh.indices.push_back(static_cast<std::uint16_t>(b));
  mesh.indices.push_back(static_cast<std::uint16_t>(c));
}

// a, b, c, d counter-clockwise seen from the side the face looks at.
void AddQuad(MeshData& mesh, int a, int b, int c, int d) {
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

MeshData Box() {
  MeshData mesh;
  // Corner i has x = bit 0, y = bit 1, z = bit 2 (0 -> -0.5, 1 -> +0.5).
  for (int i = 0; i < 8; ++i) {
    mesh.positions.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  }
  AddQuad(mesh, 4, 5, 7, 6);  // +z
  AddQuad(mesh, 1, 0, 2, 3);  // -z
  AddQuad(mesh, 5, 1, 3, 7);  // +x
  AddQuad(mesh, 0, 4, 6, 2);  // -x
  AddQuad(mesh, 6, 7, 3, 2);  // +y
  AddQuad(mesh, 0, 1, 5, 4);  // -y
  return mesh;
}

struct ProfilePoint {
  float radius;
  float y;
};

// Rings go around y with the angle growing from +x toward +z. The first and last profile points
// must have radius 0 (the poles).
MeshData Lathe(const std::vector<ProfilePoint>& profile) {
  MeshData mesh;
  const int n = kRoundSegments;
  mesh.positions.push_back({0, profile.front().y, 0});
  for (std::size_t p = 1; p + 1 < profile.size(); ++p) {
    for (int i = 0; i < n; ++i) {
      float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
      mesh.positions.push_back(
          {profile[p].radius * std::cos(angle), profile[p].y, profile[p].radius * std::sin(angle)});
    }
  }
  const int rings = static_cast<int>(profile.size()) - 2;
  const int top = static_cast<int>(mesh.positions.size());
  mesh.positions.push_back({0, profile.back().y, 0});
  auto ring = [n](int r, int i) { return 1 + r * n + (i % n); };
  for (int i = 0; i < n; ++i) AddTriangle(mesh, 0, ring(0, i), ring(0, i + 1));
  for (int r = 0; r + 1 < rings; ++r) {
    for (int i = 0; i < n; ++i) AddQuad(mesh, ring(r, i), ring(r + 1, i), ring(r + 1, i + 1), ring(r, i + 1));
  }
  for (int i = 0; i < n; ++i) AddTriangle(mesh, top, ring(rings - 1, i + 1), ring(rings - 1, i));
  return mesh;
}

MeshData Cylinder() { return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}); }

// Latitude bands from pole to pole; `stretch` moves the northern half up and the southern half down
// (the capsule's straight middle).
std::vector<ProfilePoint> RoundProfile(int bands, float radius, float stretch) {
  std::vector<ProfilePoint> profile;
  for (int b = 0; b <= bands; ++b) {
    float latitude = -kPi / 2 + kPi * static_cast<float>(b) / static_cast<float>(bands);
    float r = (b == 0 || b == bands) ? 0.0f : radius * std::cos(latitude);
    float y = radius * std::sin(latitude);
    if (2 * b == bands) {  // the equator splits into the two ends of the straight part
      profile.push_back({r, -stretch});
      if (stretch > 0) profile.push_back({r, stretch});
      continue;
    }
    profile.push_back({r, y + (2 * b < bands ? -stretch : stretch)});
  }
  return profile;
}

MeshData Sphere() { return Lathe(RoundProfile(6, 0.5f, 0.0f)); }
MeshData Capsule() { return Lathe(RoundProfile(6, 0.5f, 0.5f)); }

MeshData Plane() {
  MeshData mesh;
  mesh.positions = {{-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}};
  AddQuad(mesh, 0, 1, 2, 3);
  return mesh;
}

MeshData Quad() {
  MeshData mesh;
  mesh.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  AddQuad(mesh, 0, 1, 2, 3);
  return mesh;
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return Box();
    case MeshKind::Cylinder:
      return Cylinder();
    case MeshKind::Sphere:
      return Sphere();
    case MeshKind::Capsule:
      return Capsule();
    case MeshKind::Plane:
      return Plane();
    case MeshKind::Quad:
      return Quad();
  }
  return Box();
}

}  // namespace engine::render
