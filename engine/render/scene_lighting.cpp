// SceneLighting's entry in the scene renderer's list.
#include "engine/render/scene_lighting.h"

#include "engine/core/engine.h"
#include "engine/render/scene_renderer.h"

namespace engine::render {

void SceneLighting::OnEnable() {
  if (Engine* engine = Engine::Current()) engine->Module<SceneRenderer>().AddLighting(this);
}

void SceneLighting::OnDisable() {
  if (registered_with_) registered_with_->RemoveLighting(this);
}

}  // namespace engine::render
