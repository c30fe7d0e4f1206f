// The look of the sky and the light: sun direction and colour, ambient share, sky colour and
// distance fog. The first live SceneLighting is used; without one the defaults apply, which give
// a clear afternoon.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

class SceneRenderer;

// Plain values, so a frame without a SceneLighting component has the same defaults.
struct LightingSettings {
  Vec3 sunDirection{-0.35f, -1.0f, -0.55f};  // the way sunlight travels
  Color sunColor{1.0f, 0.96f, 0.88f, 1};
  float ambient = 0.42f;  // 0..1: how much of a colour shows on faces turned from the sun
  Color skyColor{0.56f, 0.76f, 0.94f, 1};
  float fogStart = 90;  // metres; fogEnd <= fogStart turns fog off
  float fogEnd = 260;

  template <class V>
  void Fields(V& v) {
    v("sunDirection", sunDirection);
    v("sunColor", sunColor);
    v("ambient", ambient);
    v("skyColor", skyColor);
    v("fogStart", fogStart);
    v("fogEnd", fogEnd);
  }
};

class SceneLighting : public Component {
  SW_COMPONENT(SceneLighting)

  LightingSettings settings;

  void SetAmbient(float value) { settings.ambient = value; }
  void SetFog(float start, float end) {
    settings.fogStart = start;
    settings.fogEnd = end;
  }

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    settings.Fields(v);
  }

 private:
  friend class SceneRenderer;
  SceneRenderer* registered_with_ = nullptr;
};

}  // namespace engine::render
