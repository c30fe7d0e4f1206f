/*
 * Registers both UI animation components for scene files and exposes PanelAnimation's Play and
 * Finish by name.
 */
#include "engine/scene_file/field_reader.h"
#include "ui/panel_animation.h"
#include "ui/ui_utility.h"

void RegisterUiAnimationTypes() {
  engine::scene_file::RegisterComponent<UIUtility>();
  engine::scene_file::RegisterComponent<PanelAnimation>()
      .Op("Play", &PanelAnimation::Play)
      .Op("Finish", &PanelAnimation::Finish);
}
