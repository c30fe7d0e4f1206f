// Shape placement and its entry in the scene renderer's list.
#include "engine/render/shape.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene_renderer.h"

namespace engine::render {

Mat4 Shape::WorldMatrix() const { return transform().WorldMatrix() * Mat4::TRS(offset, rotation, size); }

void Shape::OnEnable() {
  if (Engine* engine = Engine::Current()) engine->Module<SceneRenderer>().AddShape(this);
}

void Shape::OnDisable() {
  if (registered_with_) registered_with_->RemoveShape(this);
}

}  // namespace engine::render
