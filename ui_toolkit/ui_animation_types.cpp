/*
 * Registers both UI components for scene files and ties the names Play and Finish to
 * PanelAnimation methods.
 */
#include "engine/scene_file/field_reader.h"
#include "ui_toolkit/panel_animation.h"
#include "ui_toolkit/ui_utility.h"

void RegisterUiAnimationTypes() {
  engine::scene_file::RegisterComponent<UIUtility>();
  engine::scene_file::RegisterComponent<PanelAnimation>()
      .Op("Play", &PanelAnimation::Play)
      .Op("Finish", &PanelAnimation::Finish);
}
