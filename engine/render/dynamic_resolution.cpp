#include "engine/render/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

DynamicResolution::DynamicResolution(DynamicResolutionOptions options) : options_(options) {
  // Sound bounds whatever the caller passed: 0.1 <= min <= max <= 1, a positive step and target.
  auto finite_or = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  options_.max_scale = std::clamp(finite_or(options_.max_scale, 1.0f), 0.1f, 1.0f);
  options_.min_scale = std::clamp(finite_or(options_.min_scale, 0.5f), 0.1f, options_.max_scale);
  options_.step = std::clamp(finite_or(options_.step, 0.05f), 0.01f, 0.5f);
  if (!(options_.target_ms > 0) || !std::isfinite(options_.target_ms)) options_.target_ms = 1000.0f / 60.0f;
  options_.slow_frames_to_lower = std::max(options_.slow_frames_to_lower, 1);
  options_.fast_frames_to_raise = std::max(options_.fast_frames_to_raise, 1);
  scale_ = options_.max_scale;
}

float DynamicResolution::Snap(float scale) const {
  // Down to a multiple of the step, but never outside the bounds (the bounds need not be multiples).
  float snapped = std::floor(scale / options_.step + 1e-3f) * options_.step;
  return std::clamp(snapped, options_.min_scale, options_.max_scale);
}

void DynamicResolution::Reset(float scale) {
  scale_ =
      std::isfinite(scale) ? std::clamp(scale, options_.min_scale, options_.max_scale) : options_.max_scale;
  slow_ = 0;
  fast_ = 0;
}

float DynamicResolution::Update(float frame_ms) {
  if (!std::isfinite(frame_ms) || !(frame_ms > 0)) return scale_;
  const float target = options_.target_ms;
  if (frame_ms > target * options_.lower_above) {
    fast_ = 0;
    if (++slow_ >= options_.slow_frames_to_lower && scale_ > options_.min_scale) {
      // The pixel work goes with the square of the scale: jump to where the target should fit,
      // at least one step down.
      float wanted = scale_ * std::sqrt(target / frame_ms);
      scale_ = std::min(Snap(wanted), std::max(options_.min_scale, Snap(scale_ - options_.step * 0.999f)));
      slow_ = 0;
    }
    return scale_;
  }
  slow_ = 0;
  if (scale_ >= options_.max_scale) {
    fast_ = 0;
    return scale_;
  }
  const float up = std::min(Snap(scale_ + options_.step * 1.001f), options_.max_scale);
  const float ratio = up / scale_;
  if (frame_ms * ratio * ratio < target * options_.raise_below) {
    if (++fast_ >= options_.fast_frames_to_raise) {
      scale_ = up;
      fast_ = 0;
    }
  } else {
    fast_ = 0;
  }
  return scale_;
}

}  // namespace engine::render
