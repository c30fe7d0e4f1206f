// Unprojecting a screen point through the inverse view-projection matrix.
#include "engine/physics/screen_ray.h"

#include <cmath>

namespace engine::physics {
namespace {

// Clip-space point through a full 4x4 with the perspective divide.
bool Unproject(const Mat4& m, float x, float y, float z, Vec3& out) {
  const float* a = m.m;
  // The matrix is stored column by column, so its bottom row sits at indices 3, 7, 11 and 15.
  float w = a[3] * x + a[7] * y + a[11] * z + a[15];
  // The negated comparison also rejects a NaN w, which a plain "<=" test would let through.
  if (!(std::fabs(w) > 1e-12f)) return false;
  out = Vec3{a[0] * x + a[4] * y + a[8] * z + a[12], a[1] * x + a[5] * y + a[9] * z + a[13],
             a[2] * x + a[6] * y + a[10] * z + a[14]} /
        w;
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

}  // namespace

Ray ScreenPointToRay(const Mat4& inverse_view_projection, Vec2 screen_px, Vec2 viewport_px) {
  const Ray fallback{{0, 0, 0}, {0, 0, -1}};
  if (!(viewport_px.x > 0 && viewport_px.y > 0)) return fallback;
  // In an 800 by 600 viewport, pixel (200, 150) becomes (-0.5, 0.5). Y is flipped because pixels
  // count downward and clip space counts upward.
  float ndc_x = 2.0f * screen_px.x / viewport_px.x - 1.0f;
  float ndc_y = 1.0f - 2.0f * screen_px.y / viewport_px.y;
  Vec3 near_point, far_point;
  if (!Unproject(inverse_view_projection, ndc_x, ndc_y, -1.0f, near_point) ||
      !Unproject(inverse_view_projection, ndc_x, ndc_y, 1.0f, far_point))
    return fallback;
  Vec3 dir = (far_point - near_point).Normalized();
  // A normalized direction has length 1, so a length below 0.5 means the two points gave no usable
  // direction.
  if (dir.Length() < 0.5f) return fallback;
  return {near_point, dir};
}

Ray ScreenRay(const Mat4& view, const Mat4& projection, Vec2 screen_px, Vec2 viewport_px) {
  return ScreenPointToRay((projection * view).Inverse(), screen_px, viewport_px);
}

}  // namespace engine::physics
