/*
 * Polls the result panels first, because that answer decides whether an objective is shown and
 * whether the objective key works.
 */
#include "game/mission/hud/mission_hud.h"

#include <algorithm>

#include "engine/input/input_module.h"
#include "engine/ui/graphic.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"

std::string MissionHud::CurrentObjective() {
  GameController* gc = GameController::Instance.get();
  return gc ? gc->NextStep() : std::string();
}

void MissionHud::Update() {
  bool result = false;
  for (const auto& panel : resultPanels)
    if (panel && panel->active_in_hierarchy()) result = true;
  // Acts only on the frame a result first appears, and nothing here switches these objects back
  // on.
  if (result && !result_shown_)
    for (const auto& o : hideWhileResult)
      if (o) o->SetActive(false);
  result_shown_ = result;

  if (engine::ui::Image* panel = instructionPanel.get()) {
    // Without a text the panel gets its full panelAlpha; with a text at 0.5, an alpha of 0.9
    // becomes 0.45.
    const float text_alpha = instructionText ? instructionText->alpha() : 1.0f;
    panel->SetAlpha(std::clamp(panelAlpha * text_alpha, 0.0f, 1.0f));
  }

  // An empty objective also hides the corner, so a result clears both.
  const std::string objective = result ? std::string() : CurrentObjective();
  if (engine::SceneObject* corner = objectiveCorner.get()) {
    if (corner->active_self() != !objective.empty()) corner->SetActive(!objective.empty());
  }
  // Written only when the step changes (the label is set every frame).
  if (engine::ui::TextLabel* label = objectiveText.get(); label && label->text != objective)
    label->SetText(objective);

  if (!result && !objective.empty() && engine::input::GetInput().GetButtonDown("Objective"))
    if (GameController* gc = GameController::Instance.get()) gc->ShowInstructionOnBtn();
}
