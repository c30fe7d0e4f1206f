// Highlight outlines: a main-pass draw hook per enabled outline.
#include "engine/fx/highlight_outline.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene_renderer.h"

namespace engine::fx {

// Enabling adds a main-pass hook to the scene renderer, and each call of that hook walks the
// owner's subtree and outlines its shapes. The hook captures this component, so it has to be
// removed before the component goes away. The renderer is remembered with the hook id so that
// disabling removes the hook from the renderer that issued it.
void HighlightOutline::OnEnable() {
  Engine* engine = Engine::Current();
  if (!engine) return;
  registered_with_ = &engine->Module<render::SceneRenderer>();
  hook_ = registered_with_->AddDrawHook(render::DrawStage::MainPass,
                                        [this](const render::FrameContext& frame) { Draw(frame); });
}

void HighlightOutline::OnDisable() {
  if (registered_with_) registered_with_->RemoveDrawHook(hook_);
  registered_with_ = nullptr;
  hook_ = 0;
}

void HighlightOutline::Draw(const render::FrameContext& frame) const {
  if (SceneObject* owner = scene_object()) DrawSubtree(frame, *owner, true);
}

void HighlightOutline::DrawSubtree(const render::FrameContext& frame, const SceneObject& object,
                                   bool is_root) const {
  if (!object.active_in_hierarchy()) return;
  if (!is_root) {
    // The root skips this test, because its own enabled outline would end the walk at once.
    for (auto& c : object.components()) {
      auto* other = dynamic_cast<HighlightOutline*>(c.get());
      if (other && other->IsActiveAndEnabled()) return;  // that one outlines this branch
    }
  }
  // Negative and NaN widths both become 0.
  const float w = width > 0 ? width : 0;
  for (auto& c : object.components()) {
    auto* shape = dynamic_cast<render::Shape*>(c.get());
    if (shape && shape->Drawn())
      render::SceneRenderer::DrawPrimitiveOutline(frame.renderer, shape->kind, shape->WorldMatrix(), color,
                                                  w);
  }
  for (auto& child : object.children()) DrawSubtree(frame, *child, false);
}

}  // namespace engine::fx
