// Registers the render components for scene files and designer calls.
#include "engine/render/render_types.h"

#include "engine/render/block_text.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/shape.h"
#include "engine/scene_file/field_reader.h"

namespace engine::render {

// Registers five component types, each in one chained expression that binds operation names to the
// component's member functions. The name strings are separate from the C++ identifiers, so
// renaming a method leaves its string as it was.
void RegisterRenderTypes() {
  scene_file::RegisterComponent<Shape>().Op("SetVisible", &Shape::SetVisible);
  scene_file::RegisterComponent<Camera>()
      .Op("SetFieldOfView", &Camera::SetFieldOfView)
      .Op("SetDepth", &Camera::SetDepth);
  // SetAmbient stores the value unchecked; RenderFrame clamps it to 0..1 after applying
  // brightness.
  scene_file::RegisterComponent<SceneLighting>().Op("SetAmbient", &SceneLighting::SetAmbient);
  scene_file::RegisterComponent<BlockText>().Op("SetText", &BlockText::SetText);
  scene_file::RegisterComponent<Light>()
      .Op("SetIntensity", &Light::SetIntensity)
      .Op("SetRange", &Light::SetRange);
}

}  // namespace engine::render
