/*
 * Lets the player try brightness levels on sample squares and stores the level only at Done. Start
 * records each square's red channel, and Show scales those records after every step.
 */
#include "game/menus/brightness_calibration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "game/menus/pc_settings.h"

void BrightnessCalibration::Start() {
  if (PcSettings::BrightnessChosen()) {
    scene_object()->SetActive(false);
    return;
  }
  level_ = PcSettings::Brightness();
  base_.clear();
  // An empty reference still gets an entry, so both lists keep the same indexes.
  for (const auto& s : Squares) base_.push_back(s.get() ? s->color.r : 0.0f);
  Show();
}

void BrightnessCalibration::Show() {
  // The preview: each square's grey scaled by the level being tried.
  for (size_t i = 0; i < Squares.size() && i < base_.size(); ++i)
    if (auto* s = Squares[i].get()) {
      // Scales the recorded grey, not the current colour, so repeated steps do not compound: 0.2
      // at level 0.9 gives 0.18.
      const float g = std::clamp(base_[i] * level_, 0.0f, 1.0f);
      s->color = {g, g, g, 1};
    }
  if (auto* t = LevelText.get())
    t->SetText(std::to_string(static_cast<int>(std::lround(level_ * 100))) + "%");
}

void BrightnessCalibration::Darker() {
  // A zero, negative or non-finite Step falls back to 0.1.
  const float step = std::isfinite(Step) && Step > 0 ? Step : 0.1f;
  level_ = std::max(PcSettings::kMinBrightness, level_ - step);
  Show();
}

void BrightnessCalibration::Brighter() {
  const float step = std::isfinite(Step) && Step > 0 ? Step : 0.1f;
  level_ = std::min(PcSettings::kMaxBrightness, level_ + step);
  Show();
}

void BrightnessCalibration::Done() {
  PcSettings::ChooseBrightness(level_);
  if (engine::SceneObject* o = scene_object()) o->SetActive(false);
}
