// A light on a scene object: a point light (street lamps, windows, room lamps, tail lights) or a
// spot light shining along the object's forward axis (a flashlight, headlights). The scene
// renderer lights each frame with the live lights nearest the camera, at most
// kMaxFrameLights of them, so the cost per pixel stays bounded however many the town holds.
#pragma once

#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene_file/reflect.h"

namespace engine::render {

class SceneRenderer;

enum class LightKind { Point, Spot };

class Light : public Component {
  SW_COMPONENT(Light)

  LightKind kind = LightKind::Point;
  Color color{1.0f, 0.85f, 0.6f, 1};
  float intensity = 1;   // multiplies the colour; 0 is dark
  float range = 8;       // metres; nothing is lit beyond it
  float spotAngle = 50;  // degrees across the cone of a spot light
  Vec3 offset{};         // from the object's origin, in the object's space

  void OnEnable() override;
  void OnDisable() override;

  // ---- operations
  void SetIntensity(float value) { intensity = value; }
  void SetRange(float value) { range = value; }

  // Where it shines from and (for a spot) along, in world space.
  Vec3 WorldPosition() const;
  Vec3 WorldDirection() const;
  // Whether it lights anything: live, with a positive, finite intensity and range.
  bool Lights() const;

  template <class V>
  void Fields(V& v) {
    v("kind", kind);
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("spotAngle", spotAngle);
    v("offset", offset);
  }

 private:
  friend class SceneRenderer;
  SceneRenderer* registered_with_ = nullptr;
};

}  // namespace engine::render

namespace engine::scene_file {
template <>
struct EnumNames<render::LightKind> {
  static constexpr std::pair<render::LightKind, const char*> kNames[] = {
      {render::LightKind::Point, "Point"},
      {render::LightKind::Spot, "Spot"},
  };
};
}  // namespace engine::scene_file
