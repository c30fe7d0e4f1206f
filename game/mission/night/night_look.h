// The time of day: the day look at the hideout between missions and the night look while a
// mission runs (sky, fog, ambient and the sun, which at night is the moon), blended over
// `blendSeconds`. Both looks are scene data; the lights that only matter after dark (street
// lamps, windows) are switched with the night.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/scene_lighting.h"

namespace engine::render {
class Light;
}

class NightLook : public engine::Behaviour {
  SW_COMPONENT(NightLook)

  engine::Ref<engine::render::SceneLighting> lighting;
  engine::render::LightingSettings day;
  engine::render::LightingSettings night;
  float blendSeconds = 3;
  // Objects shown only at night (lamp lights, lit windows); their lights fade with the look.
  std::vector<engine::Ref<engine::SceneObject>> nightOnly;

  void Start() override;
  void Update() override;

  // 0 is full day, 1 full night.
  float darkness() const { return darkness_; }
  // Jumps straight to the look of the current phase (no blend).
  void Snap();

  static engine::render::LightingSettings Blend(const engine::render::LightingSettings& a,
                                                const engine::render::LightingSettings& b, float t);

  template <class V>
  void Fields(V& v) {
    v("lighting", lighting);
    v("day", day);
    v("night", night);
    v("blendSeconds", blendSeconds);
    v("nightOnly", nightOnly);
  }

 private:
  float Target() const;
  void Apply();
  float darkness_ = 0;
  bool applied_night_only_ = false;
  bool night_only_known_ = false;
};
