// Canvas scaling and its registration with the UI system.
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

// Turns the current screen size into a canvas's scale factor, size and root layout, and keeps the
// canvas listed with the UI system while it is enabled. Size and RootLayout both divide the screen
// by ScaleFactor, so they agree on the canvas's extent.
Vec2 CurrentScreenSize() {
  if (Engine* e = Engine::Current())
    if (UiSystem* ui = e->FindModule<UiSystem>()) return ui->screen_size();
  return {1280, 720};
}

float Canvas::ScaleFactor() const {
  if (!scale_with_screen_size) return constant_scale > 0 ? constant_scale : 1;
  const Vec2 screen = CurrentScreenSize();
  if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float m = std::fmin(std::fmax(match_width_or_height, 0.0f), 1.0f);
  const float log_w = std::log2(screen.x / reference_resolution.x);
  const float log_h = std::log2(screen.y / reference_resolution.y);
  // Blending logarithms makes opposite ratios cancel: at twice the reference width and half its
  // height, m = 0.5 gives log_w 1, log_h -1 and a scale of 1, where a plain average would give
  // 1.25.
  return std::exp2(log_w + (log_h - log_w) * m);
}

Vec2 Canvas::Size() const { return CurrentScreenSize() * (1.0f / ScaleFactor()); }

Layout Canvas::RootLayout() const {
  const float s = ScaleFactor();
  return Layout{{{0, 0}, CurrentScreenSize() * (1.0f / s)}, Affine2::Scaling({s, s}), this};
}

void Canvas::OnEnable() {
  if (UiSystem* ui = UiSystem::Current()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
  if (Engine* e = Engine::Current())
    if (UiSystem* ui = e->FindModule<UiSystem>()) ui->RemoveCanvas(this);
}

}  // namespace engine::ui
