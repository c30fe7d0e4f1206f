// The settings panel's second page: one button per desktop setting (each press steps or
// flips it and the button shows the new value), the rebinding list (press a row, then the
// new key; a key another row uses is refused with a message), paged, and a reset of the keys.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/menus/pc_settings.h"

namespace engine::ui {
class TextLabel;
}

class MoreSettings : public engine::Behaviour {
  SW_COMPONENT(MoreSettings)

  engine::Ref<engine::ui::TextLabel> FieldOfViewText;
  engine::Ref<engine::ui::TextLabel> CrouchText;
  engine::Ref<engine::ui::TextLabel> SprintText;
  engine::Ref<engine::ui::TextLabel> MusicText;
  engine::Ref<engine::ui::TextLabel> EffectsText;
  engine::Ref<engine::ui::TextLabel> HeadBobText;
  engine::Ref<engine::ui::TextLabel> CaptionsText;
  engine::Ref<engine::ui::TextLabel> LargerTextText;
  engine::Ref<engine::ui::TextLabel> BrightnessText;
  engine::Ref<engine::ui::TextLabel> MessageText;
  // The rows that can be rebound (what each moves) and the row labels of one page of them.
  std::vector<PcSettings::BindableAction> Actions;
  std::vector<engine::Ref<engine::ui::TextLabel>> BindingRows;
  engine::Ref<engine::ui::TextLabel> PageText;

  void OnEnable() override;
  void Update() override;

  void StepFieldOfView();  // +5 degrees, wrapping to the smallest
  void ToggleCrouch();
  void ToggleSprint();
  void StepMusic();  // +25 %, wrapping to 0
  void StepEffects();
  void ToggleHeadBob();
  void ToggleCaptions();
  void ToggleLargerText();
  void StepBrightness();  // +10 %, wrapping to the darkest
  // Row `row` of the page shown waits for the next key or pad button pressed; Escape cancels.
  void ListenForKey(int row);
  void NextKeysPage();  // the next rows of the list, wrapping to the first
  // "Action Key": binds at once, as pressing the key while listening does.
  void BindKey(std::string action_and_key);
  void ResetKeys();
  void Refresh();

  int listening() const { return listening_; }

  template <class V>
  void Fields(V& v) {
    v("FieldOfViewText", FieldOfViewText);
    v("CrouchText", CrouchText);
    v("SprintText", SprintText);
    v("MusicText", MusicText);
    v("EffectsText", EffectsText);
    v("HeadBobText", HeadBobText);
    v("CaptionsText", CaptionsText);
    v("LargerTextText", LargerTextText);
    v("BrightnessText", BrightnessText);
    v("MessageText", MessageText);
    v("Actions", Actions);
    v("BindingRows", BindingRows);
    v("PageText", PageText);
  }

 private:
  void Bind(const std::string& action, const std::string& key);
  int listening_ = -1;  // index into Actions
  int page_ = 0;
};
