// The minigame's screen: picks left, skill, difficulty, the countdown while a new pick is
// readied, the blinking end text, the buttons shown between lock games, the how-to-play
// panel and the sound switch.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"

class LockCanvasManager : public engine::Behaviour {
  SW_COMPONENT(LockCanvasManager)

  engine::Ref<engine::ui::TextLabel> timeText;
  engine::Ref<engine::ui::TextLabel> countdownText;
  engine::Ref<engine::ui::TextLabel> endText;
  std::vector<engine::Ref<engine::SceneObject>> buttonObjs;
  engine::Ref<engine::ui::TextLabel> skillText;
  engine::Ref<engine::ui::TextLabel> pinsText;
  engine::Ref<engine::ui::TextLabel> lockLevelText;
  engine::Ref<engine::SceneObject> howToPlayContainer;

  void SetTimeText(float currTime);
  void SetButtonsActive(bool isActive);
  void SetSkillText(int skill);
  void SetPinsText(int pins);
  void SetLockLevelText(std::string level);
  void OnHowToPlayClick(bool _isActive);
  void OnVolumeClick();

  // Shows or hides a label's object (the end and countdown labels blink and come and go).
  static void ShowLabel(const engine::Ref<engine::ui::TextLabel>& label, bool shown);
  static bool LabelShown(const engine::Ref<engine::ui::TextLabel>& label);

  template <class V>
  void Fields(V& v) {
    v("timeText", timeText);
    v("countdownText", countdownText);
    v("endText", endText);
    v("buttonObjs", buttonObjs);
    v("skillText", skillText);
    v("pinsText", pinsText);
    v("lockLevelText", lockLevelText);
    v("howToPlayContainer", howToPlayContainer);
  }
};
