/*
 * Turns the car's speed into a gear and engine revolutions, and sets the engine sound and both
 * labels from them. Update signs the speed by the direction of travel and hands it to Read, which
 * changes no state. The headlights depend only on their key, not on that reading.
 */
#include "game/mission/driving/car_dashboard.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/input/input_module.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/ui/graphic.h"

namespace {
constexpr float kStandingKmh = 0.5f;
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

CarDashboard::Reading CarDashboard::Read(float signed_kmh) const {
  Reading r;
  const float idle = Finite(idleRpm, 0), top = std::max(Finite(redlineRpm, idle), idle);
  r.rpm = idle;
  const float kmh = std::fabs(Finite(signed_kmh, 0));
  // Creeping below 0.5 km/h stays in neutral at idle, as does any speed when no gears are listed.
  if (kmh < kStandingKmh || gearTopSpeedsKmh.empty()) return r;
  if (signed_kmh < 0) {
    r.gear = -1;
    const float reverse_top = std::max(gearTopSpeedsKmh.front(), 1.0f);
    r.rpm = idle + (top - idle) * std::min(kmh / reverse_top, 1.0f);
    return r;
  }
  float low = 0;
  for (size_t i = 0; i < gearTopSpeedsKmh.size(); ++i) {
    const float high = Finite(gearTopSpeedsKmh[i], 0);
    const bool last = i + 1 == gearTopSpeedsKmh.size();
    // The last gear also takes every speed above its top, where the clamp holds the red line.
    if (kmh <= high || last) {
      r.gear = static_cast<int>(i) + 1;
      // Each gear starts a little above idle (the clutch is in) and reaches the red line at its top.
      const float span = std::max(high - low, 1.0f);
      const float share = std::clamp((kmh - low) / span, 0.0f, 1.0f);
      // With the default gears, 30 km/h lies halfway through second (20 to 40): 900 + 5600 * 0.65
      // = 4540 rpm.
      r.rpm = idle + (top - idle) * (0.3f + 0.7f * share);
      return r;
    }
    low = high;
  }
  return r;
}

std::string CarDashboard::GearName(int gear) {
  if (gear < 0) return "R";
  if (gear == 0) return "N";
  return std::to_string(gear);
}

void CarDashboard::ToggleHeadlights() {
  // One lit lamp is enough to turn all of them off, so a mixed set falls back into step.
  bool any_on = false;
  for (const auto& h : headlights)
    if (h && h->active_self()) any_on = true;
  for (const auto& h : headlights)
    if (h) h->SetActive(!any_on);
}

void CarDashboard::Update() {
  engine::physics::VehicleController* c = car.get();
  if (!c) return;
  const bool driving = c->controller_enabled() && c->accepts_input();
  float signed_kmh = 0;
  if (c->vehicle()) {
    // Only the sign comes from this projection on the car's forward axis; the size is the
    // controller's own speed.
    const float along = engine::Dot(c->velocity(), c->transform().forward());
    signed_kmh = along < 0 ? -c->speed_kmh() : c->speed_kmh();
  }
  const Reading r = Read(signed_kmh);
  if (engine::audio::AudioSource* sound = engineSound.get()) {
    // Keeps the divisor at 1 or more when both limits are equal.
    const float top = std::max(redlineRpm, idleRpm + 1.0f);
    const float share = std::clamp((r.rpm - idleRpm) / (top - idleRpm), 0.0f, 1.0f);
    sound->SetPitch(idlePitch + (redlinePitch - idlePitch) * share);
    sound->SetVolume(idleVolume + (fullVolume - idleVolume) * share);
  }
  if (engine::ui::TextLabel* t = speedText.get())
    t->SetText(std::to_string(static_cast<int>(std::lround(std::fabs(signed_kmh)))) + " km/h");
  if (engine::ui::TextLabel* t = gearText.get()) t->SetText(c->engine_running() ? GearName(r.gear) : "-");
  if (driving && engine::input::GetInput().GetButtonDown("Headlights")) ToggleHeadlights();
}
