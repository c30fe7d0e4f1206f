// Camera matrices, screen rays and projection of world points.
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene_renderer.h"

namespace engine::render {
namespace {

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// Builds an orthonormal basis from a direction and a rough up. A normalized vector is 1 long, so a
// length below 0.5 marks an input without a usable direction.
Mat4 ViewMatrixLooking(Vec3 eye, Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.Length() < 0.5f) f = {0, 0, 1};
  Vec3 right = Cross(up, f).Normalized();
  if (right.Length() < 0.5f) {
    // Looking along `up`: any right across it will do; keep +x when possible.
    right = Cross(Vec3{0, 0, 1}, f).Normalized();
    // Reached when `up` and the view direction both lie along z, which makes the first fallback's
    // product zero too.
    if (right.Length() < 0.5f) right = Cross(Vec3{0, 1, 0}, f).Normalized();
  }
  // Already of unit length, as f and right are perpendicular unit vectors; it replaces an `up`
  // that may lean toward f.
  Vec3 true_up = Cross(f, right);
  return Mat4::ViewFromBasis(eye, right, true_up, f);
}

Mat4 ViewMatrixFor(Vec3 eye, Quat rotation) {
  Quat q = rotation.Normalized();
  return Mat4::ViewFromBasis(eye, q.Rotate({1, 0, 0}), q.Rotate({0, 1, 0}), q.Rotate({0, 0, 1}));
}

float Camera::Near() const { return Finite(nearClip) ? std::max(nearClip, 0.001f) : 0.1f; }

// Stays beyond the near plane so the depth range is not empty: nearClip 2 with farClip 1 gives
// 2.01.
float Camera::Far() const {
  float n = Near();
  return Finite(farClip) ? std::max(farClip, n + 0.01f) : n + 500;
}

// The clamp keeps the half angle below 90 degrees, where the tangent has no finite value.
float Camera::TanHalfFov() const {
  float fov = Finite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
  return std::tan(fov * 0.5f * kDegToRad);
}

float Camera::HalfHeight() const {
  return Finite(orthographicSize) ? std::max(orthographicSize, 0.001f) : 5.0f;
}

Mat4 Camera::ViewMatrix() const { return ViewMatrixFor(transform().position(), transform().rotation()); }

Mat4 Camera::ProjectionMatrix(float aspect) const {
  if (!Finite(aspect) || aspect <= 0) aspect = 1;
  if (orthographic) {
    float h = HalfHeight();
    float w = h * aspect;
    return Mat4::Orthographic(-w, w, -h, h, Near(), Far());
  }
  // Turns the tangent back into a full angle, so the matrix uses the same clamped field of view as
  // the rays.
  return Mat4::Perspective(2 * std::atan(TanHalfFov()), aspect, Near(), Far());
}

Ray Camera::ScreenPointToRay(Vec2 pixel, Vec2 viewport) const {
  const Quat q = transform().rotation().Normalized();
  const Vec3 eye = transform().position();
  const Vec3 forward = q.Rotate({0, 0, 1});
  // Written as negated comparisons so that a NaN size is caught as well.
  if (!(viewport.x > 0) || !(viewport.y > 0)) return {eye + forward * Near(), forward};
  const float aspect = viewport.x / viewport.y;
  // Pixels count from the top left with y down: in an 800 x 600 viewport, (600, 150) gives nx =
  // 0.5, ny = 0.5.
  const float nx = 2 * pixel.x / viewport.x - 1;
  const float ny = 1 - 2 * pixel.y / viewport.y;
  const float t = orthographic ? 0.0f : TanHalfFov();
  // The screen's centre (the aim's ray every frame) lies straight ahead.
  if (!orthographic && nx == 0 && ny == 0 && std::isfinite(t) && std::isfinite(aspect))
    return {eye + forward * Near(), forward.Normalized()};
  const Vec3 right = q.Rotate({1, 0, 0});
  const Vec3 up = q.Rotate({0, 1, 0});
  if (orthographic) {
    float h = HalfHeight();
    Vec3 origin = eye + right * (nx * h * aspect) + up * (ny * h) + forward * Near();
    return {origin, forward};
  }
  Vec3 along = forward + right * (nx * t * aspect) + up * (ny * t);  // reaches the plane 1 m ahead
  // Scaled before normalizing: `along` has a forward part of 1, so the origin lands on the near
  // plane for every pixel.
  return {eye + along * Near(), along.Normalized()};
}

// Inverse of ScreenPointToRay's pixel mapping. The returned z is the signed distance along the
// view direction, negative behind the camera, where a perspective x and y come out mirrored.
Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 viewport) const {
  const Quat q = transform().rotation().Normalized();
  const Vec3 d = world - transform().position();
  const float x = Dot(d, q.Rotate({1, 0, 0}));
  const float y = Dot(d, q.Rotate({0, 1, 0}));
  const float z = Dot(d, q.Rotate({0, 0, 1}));
  const float aspect = viewport.x > 0 && viewport.y > 0 ? viewport.x / viewport.y : 1;
  float nx = 0;
  float ny = 0;
  if (orthographic) {
    float h = HalfHeight();
    nx = x / (h * aspect);
    ny = y / h;
  } else {
    const float t = TanHalfFov();
    const float depth_for_division = std::fabs(z) > 1e-6f ? z : 1e-6f;
    nx = x / (depth_for_division * t * aspect);
    ny = y / (depth_for_division * t);
  }
  return {(nx + 1) * 0.5f * viewport.x, (1 - ny) * 0.5f * viewport.y, z};
}

void Camera::OnEnable() {
  if (Engine* engine = Engine::Current()) engine->Module<SceneRenderer>().AddCamera(this);
}

void Camera::OnDisable() {
  // Uses the stored renderer, so removal does not depend on which engine is current by now.
  if (registered_with_) registered_with_->RemoveCamera(this);
}

}  // namespace engine::render
