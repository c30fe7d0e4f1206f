// A highlight rim around an object: while enabled (and its object active in the hierarchy) every
// drawn Shape of the object and of its descendants gets an outline in the main camera's pass.
// Game code switches it with SetEnabled. A descendant with an enabled outline of its own draws
// its part itself, so no shape is outlined twice.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace engine::render {
class SceneRenderer;
struct FrameContext;
}  // namespace engine::render

namespace engine::fx {

class HighlightOutline : public Component {
  SW_COMPONENT(HighlightOutline)

  Color color{1.0f, 0.8f, 0.15f, 1};
  float width = 4;  // pixels

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("color", color);
    v("width", width);
  }

 private:
  void Draw(const render::FrameContext& frame) const;
  void DrawSubtree(const render::FrameContext& frame, const SceneObject& object, bool is_root) const;

  render::SceneRenderer* registered_with_ = nullptr;
  int hook_ = 0;
};

}  // namespace engine::fx
