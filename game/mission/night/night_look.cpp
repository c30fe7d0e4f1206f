/*
 * Moves a single darkness value between 0 and 1 towards the target given by the game phase, then
 * derives everything visible from it. Update steps the value and Snap sets it outright; both
 * finish in Apply, which writes the blended lighting and switches the night-only objects.
 */
#include "game/mission/night/night_look.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "game/state/game_manager_utility.h"

using engine::render::LightingSettings;

namespace {
float Mix(float a, float b, float t) { return a + (b - a) * t; }
engine::Color Mix(engine::Color a, engine::Color b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
}  // namespace

LightingSettings NightLook::Blend(const LightingSettings& a, const LightingSettings& b, float t) {
  // A t that is not finite counts as full day, because clamp would let NaN through into every
  // colour.
  t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
  LightingSettings out;
  const engine::Vec3 d = a.sunDirection.Normalized() * (1 - t) + b.sunDirection.Normalized() * t;
  // Opposite sun directions cancel out halfway through the blend, leaving no usable direction, so
  // the second look's is taken there.
  out.sunDirection = d.Length() > 1e-4f ? d : b.sunDirection;
  out.sunColor = Mix(a.sunColor, b.sunColor, t);
  out.ambient = Mix(a.ambient, b.ambient, t);
  out.skyColor = Mix(a.skyColor, b.skyColor, t);
  out.fogStart = Mix(a.fogStart, b.fogStart, t);
  out.fogEnd = Mix(a.fogEnd, b.fogEnd, t);
  return out;
}

float NightLook::Target() const {
  return GameManager_Utility::Instance().GameState == GamePhase::OnMission ? 1.0f : 0.0f;
}

void NightLook::Start() { Snap(); }

void NightLook::Snap() {
  darkness_ = Target();
  Apply();
}

void NightLook::Update() {
  const float target = Target();
  // Unscaled time keeps the blend going while the game is paused. With 3 seconds, a 0.03 s frame
  // moves darkness by 0.01; a zero, negative or non-finite duration gives a full step at once.
  const float step = blendSeconds > 0 && std::isfinite(blendSeconds)
                         ? engine::GetTime().unscaled_delta_time / blendSeconds
                         : 1.0f;
  if (darkness_ < target)
    darkness_ = std::min(target, darkness_ + step);
  else if (darkness_ > target)
    darkness_ = std::max(target, darkness_ - step);
  Apply();
}

void NightLook::Apply() {
  if (engine::render::SceneLighting* l = lighting.get()) l->settings = Blend(day, night, darkness_);
  const bool dark = darkness_ > 0.5f;
  // Objects are switched only on the first call and when darkness crosses 0.5, not every frame.
  if (night_only_known_ && dark == applied_night_only_) return;
  night_only_known_ = true;
  applied_night_only_ = dark;
  for (const auto& o : nightOnly)
    if (o) o->SetActive(dark);
}
