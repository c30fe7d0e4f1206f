// Keeps the mission HUD readable: the current objective stays written in a corner while a
// mission runs (the objective key shows the fading message again), the instruction panel's
// background fades with its text, and the objects listed in hideWhileResult are put away as
// soon as a result panel comes up (the controller itself hides the clock and the info button
// at a win; a loss leaves them, and a message always runs its full time).
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class Image;
class TextLabel;
}  // namespace engine::ui

class MissionHud : public engine::Behaviour {
  SW_COMPONENT(MissionHud)

  std::vector<engine::Ref<engine::SceneObject>> resultPanels;
  std::vector<engine::Ref<engine::SceneObject>> hideWhileResult;
  engine::Ref<engine::ui::TextLabel> instructionText;
  engine::Ref<engine::ui::Image> instructionPanel;
  float panelAlpha = 0.9f;  // the panel's alpha while its text is fully shown
  engine::Ref<engine::SceneObject> objectiveCorner;
  engine::Ref<engine::ui::TextLabel> objectiveText;

  void Update() override;

  // The objective the player works on now, or what to do next when no level runs.
  static std::string CurrentObjective();

  template <class V>
  void Fields(V& v) {
    v("resultPanels", resultPanels);
    v("hideWhileResult", hideWhileResult);
    v("instructionText", instructionText);
    v("instructionPanel", instructionPanel);
    v("panelAlpha", panelAlpha);
    v("objectiveCorner", objectiveCorner);
    v("objectiveText", objectiveText);
  }

 private:
  bool result_shown_ = false;
};
