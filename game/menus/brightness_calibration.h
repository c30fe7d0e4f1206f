// The brightness screen of the first start: three dark squares on black, darker and brighter
// buttons, and Done, which keeps the level in the preference store. Once chosen, the screen
// stays closed on later starts (the settings page can still change the level).
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class Image;
class TextLabel;
}  // namespace engine::ui

class BrightnessCalibration : public engine::Behaviour {
  SW_COMPONENT(BrightnessCalibration)

  std::vector<engine::Ref<engine::ui::Image>> Squares;  // their designed colours at level 100%
  engine::Ref<engine::ui::TextLabel> LevelText;
  float Step = 0.1f;

  void Start() override;
  void Darker();
  void Brighter();
  void Done();
  float level() const { return level_; }

  template <class V>
  void Fields(V& v) {
    v("Squares", Squares);
    v("LevelText", LevelText);
    v("Step", Step);
  }

 private:
  void Show();
  float level_ = 1;
  std::vector<float> base_;
};
