// The scene's cameras. A Camera looks along its object's forward (+z) with the object's up on top
// and its right (+x) on the right of the picture. The main camera is the live Camera with the
// highest depth (the first one of those when several tie); the scene renderer draws from it.
//
// Our world is left-handed in the renderer's sense (x right, y up, z ahead), so the view matrices
// here are mirror images (determinant -1) of the usual right-handed ones; the scene renderer
// mirrors every primitive too, which keeps its faces turned the right way (see scene_renderer.h).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

class SceneRenderer;

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

// A view matrix for an eye at `eye` looking along `forward`, `up` kept upward (its part across
// `forward` is used; a `forward` along `up` falls back to looking along +z).
Mat4 ViewMatrixLooking(Vec3 eye, Vec3 forward, Vec3 up = {0, 1, 0});
// The view matrix of an eye placed at `eye` turned by `rotation`.
Mat4 ViewMatrixFor(Vec3 eye, Quat rotation);

class Camera : public Component {
  SW_COMPONENT(Camera)

  float fieldOfView = 60;  // vertical, degrees (perspective)
  float nearClip = 0.1f;   // metres
  float farClip = 500;
  float depth = 0;  // the live camera with the highest depth is the main one
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in metres (orthographic)

  Mat4 ViewMatrix() const;
  // `aspect` is the viewport's width over its height. Out-of-range settings are clamped.
  Mat4 ProjectionMatrix(float aspect) const;
  // The ray from the camera through a pixel (origin top-left) of a viewport of `viewport` pixels;
  // it starts on the near plane. A degenerate viewport gives the ray along the camera's forward.
  Ray ScreenPointToRay(Vec2 pixel, Vec2 viewport) const;
  // The pixel (x, y from the top-left) a world point lands on, and in z its distance in front of
  // the camera (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 viewport) const;

  void SetFieldOfView(float degrees) { fieldOfView = degrees; }
  void SetDepth(float value) { depth = value; }

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("fieldOfView", fieldOfView);
    v("nearClip", nearClip);
    v("farClip", farClip);
    v("depth", depth);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
  }

 private:
  friend class SceneRenderer;
  float Near() const;
  float Far() const;
  float TanHalfFov() const;
  float HalfHeight() const;  // orthographic
  SceneRenderer* registered_with_ = nullptr;
};

}  // namespace engine::render
