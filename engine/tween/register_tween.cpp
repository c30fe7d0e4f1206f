// Registration of the designer tween, its fields and its operations.
#include "engine/tween/register_tween.h"

#include "engine/scene_file/field_reader.h"
#include "engine/scene_file/reflect.h"
#include "engine/tween/designer_tween.h"

namespace engine::tween {

void RegisterTweenTypes() {
  scene_file::RegisterComponent<DesignerTween>()
      .Op("Play", &DesignerTween::Play)
      .Op("Pause", &DesignerTween::Pause)
      .Op("Restart", &DesignerTween::Restart)
      .Op("Rewind", &DesignerTween::Rewind)
      .Op("Kill", &DesignerTween::Kill);
}

}  // namespace engine::tween
