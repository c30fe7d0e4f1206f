// Light's entry in the scene renderer's list and its world placement.
#include "engine/render/light.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene_renderer.h"

namespace engine::render {

void Light::OnEnable() {
  // With no current engine the light is left unregistered.
  if (Engine* engine = Engine::Current()) engine->Module<SceneRenderer>().AddLight(this);
}

void Light::OnDisable() {
  // Goes by the stored pointer rather than Engine::Current(), so removal needs no current engine;
  // null means there is nothing to undo.
  if (registered_with_) registered_with_->RemoveLight(this);
}

Vec3 Light::WorldPosition() const { return transform().TransformPoint(offset); }

Vec3 Light::WorldDirection() const { return transform().forward(); }

bool Light::Lights() const {
  const bool colour_ok = std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b);
  // Infinity would pass the > 0 tests alone, hence isfinite; an intensity or range of exactly 0
  // gives false.
  return IsActiveAndEnabled() && colour_ok && std::isfinite(intensity) && intensity > 0 &&
         std::isfinite(range) && range > 0;
}

}  // namespace engine::render
