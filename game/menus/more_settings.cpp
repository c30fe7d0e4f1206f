/*
 * Shows the desktop settings and the key rows as text and changes them on button presses. The
 * values are not cached here: each settings button reads one from PcSettings, writes the next one
 * there and calls Refresh, which rebuilds the labels from what is stored. For keys, ListenForKey
 * puts an index in listening_, Update waits for a press and passes it to Bind, and
 * PcSettings::Rebind accepts or refuses it. listening_ is -1 while no row waits, and it is cleared
 * before Bind so that the refreshed row shows its key again.
 */
#include "game/menus/more_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/input/keys.h"
#include "engine/ui/graphic.h"

namespace {

void Show(const engine::Ref<engine::ui::TextLabel>& label, const std::string& text) {
  if (auto* l = label.get()) l->SetText(text);
}
std::string OnOff(bool on) { return on ? "On" : "Off"; }
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }
// Wraps to `lo` once the next value passes `hi`. The small margin keeps float rounding from
// skipping the top step: in steps of 0.25 up to 1, 0.75 gives 1.0 and then 1.25 wraps to 0. A
// result just above `hi` is clamped when PcSettings stores it.
float Step(float v, float step, float lo, float hi) {
  const float next = v + step;
  return next > hi + 1e-3f ? lo : next;
}

}  // namespace

void MoreSettings::OnEnable() {
  // A row left waiting when the panel was closed would otherwise take the next key once the panel
  // is shown again.
  listening_ = -1;
  Show(MessageText, "");
  Refresh();
}

void MoreSettings::Refresh() {
  using namespace PcSettings;
  Show(FieldOfViewText, "Field of view: " + std::to_string(static_cast<int>(std::lround(FieldOfView()))));
  Show(CrouchText, std::string("Crouch: ") + (CrouchToggle() ? "Toggle" : "Hold"));
  Show(SprintText, std::string("Sprint: ") + (SprintToggle() ? "Toggle" : "Hold"));
  Show(MusicText, "Music: " + Percent(MusicVolume()));
  Show(EffectsText, "Effects: " + Percent(EffectsVolume()));
  Show(HeadBobText, "Head bob: " + OnOff(HeadBob()));
  Show(CaptionsText, "Captions: " + OnOff(Captions()));
  Show(LargerTextText, "Larger text: " + OnOff(LargerText()));
  Show(BrightnessText, "Brightness: " + Percent(Brightness()));
  const size_t per_page = BindingRows.size();
  // Rounded up so that a partly filled last page counts: 14 actions on 6 rows give (14 + 5) / 6 =
  // 3 pages. Without rows the count is 0 and nothing is divided by zero.
  const size_t pages = per_page ? (Actions.size() + per_page - 1) / per_page : 0;
  // A page past the end becomes the first, which is how NextKeysPage wraps around.
  if (page_ < 0 || static_cast<size_t>(page_) >= std::max<size_t>(pages, 1)) page_ = 0;
  for (size_t i = 0; i < per_page; ++i) {
    const size_t index = page_ * per_page + i;
    // Rows left over on the last page are blanked, or they would keep the text of the page before.
    if (index >= Actions.size()) {
      Show(BindingRows[i], "");
      continue;
    }
    const std::string& name = Actions[index].name;
    const std::string key = KeyFor(Actions, name), pad = PadFor(Actions, name);
    // The waiting row is found by its place in the whole list, not on the page. A row with the key
    // R and no pad button ends in "R / -".
    Show(BindingRows[i], static_cast<int>(index) == listening_
                             ? name + ": press a key..."
                             : name + ": " + (key.empty() ? "-" : key) + " / " + (pad.empty() ? "-" : pad));
  }
  Show(PageText, pages > 1 ? "Keys " + std::to_string(page_ + 1) + "/" + std::to_string(pages) + " >" : "");
}

void MoreSettings::StepFieldOfView() {
  using namespace PcSettings;
  SetFieldOfView(Step(FieldOfView(), 5, kMinFov, kMaxFov));
  Refresh();
}
void MoreSettings::ToggleCrouch() {
  PcSettings::SetCrouchToggle(!PcSettings::CrouchToggle());
  Refresh();
}
void MoreSettings::ToggleSprint() {
  PcSettings::SetSprintToggle(!PcSettings::SprintToggle());
  Refresh();
}
void MoreSettings::StepMusic() {
  PcSettings::SetMusicVolume(Step(PcSettings::MusicVolume(), 0.25f, 0, 1));
  Refresh();
}
void MoreSettings::StepEffects() {
  PcSettings::SetEffectsVolume(Step(PcSettings::EffectsVolume(), 0.25f, 0, 1));
  Refresh();
}
void MoreSettings::ToggleHeadBob() {
  PcSettings::SetHeadBob(!PcSettings::HeadBob());
  Refresh();
}
void MoreSettings::ToggleCaptions() {
  PcSettings::SetCaptions(!PcSettings::Captions());
  Refresh();
}
void MoreSettings::ToggleLargerText() {
  PcSettings::SetLargerText(!PcSettings::LargerText());
  Refresh();
}
void MoreSettings::StepBrightness() {
  using namespace PcSettings;
  // ChooseBrightness also records that the player has picked a level, which a plain store of the
  // number would not.
  ChooseBrightness(Step(Brightness(), 0.1f, kMinBrightness, kMaxBrightness));
  Refresh();
}

void MoreSettings::ListenForKey(int row) {
  // `row` counts on the shown page and `index` through the whole list: row 2 on the second page of
  // 6 rows is 1 * 6 + 2 = 8. The row limit keeps a press from reaching into the next page, and the
  // index limit refuses the blank rows of the last one.
  const long index = static_cast<long>(page_) * static_cast<long>(BindingRows.size()) + row;
  if (row < 0 || row >= static_cast<int>(BindingRows.size()) || index >= static_cast<long>(Actions.size())) {
    engine::LogWarning("ListenForKey: there is no binding row " + std::to_string(row));
    return;
  }
  listening_ = static_cast<int>(index);
  Show(MessageText, "Press the new key for " + Actions[index].name + " (Escape cancels)");
  Refresh();
}

void MoreSettings::NextKeysPage() {
  // Turning the page gives up the wait, since its row would no longer be in view.
  listening_ = -1;
  ++page_;
  Refresh();
}

void MoreSettings::Bind(const std::string& action, const std::string& key) {
  // An empty result means the key was bound; otherwise it is the reason, shown to the player as it
  // stands.
  const std::string refused = PcSettings::Rebind(Actions, action, key);
  Show(MessageText,
       refused.empty() ? action + " is now " + std::string(engine::input::CanonicalKeyName(key)) : refused);
  if (!refused.empty()) engine::Log("Rebinding refused: " + refused);
  Refresh();
}

void MoreSettings::BindKey(std::string action_and_key) {
  // Split at the last space, so the action's name may contain spaces itself: "Car Door R" gives
  // "Car Door" and "R".
  const size_t space = action_and_key.rfind(' ');
  if (space == std::string::npos) {
    engine::LogWarning("BindKey: expected an action and a key separated by a space");
    return;
  }
  listening_ = -1;
  Bind(action_and_key.substr(0, space), action_and_key.substr(space + 1));
}

void MoreSettings::ResetKeys() {
  listening_ = -1;
  PcSettings::ResetBindings();
  Show(MessageText, "Keys and buttons are back to their defaults");
  Refresh();
}

void MoreSettings::Update() {
  if (listening_ < 0 || listening_ >= static_cast<int>(Actions.size())) return;
  engine::input::Input& in = engine::input::GetInput();
  // Tested before the scan of all keys, so that Escape cancels and is not taken as the new key.
  if (in.PressedThisFrame("Escape")) {
    listening_ = -1;
    Show(MessageText, "");
    Refresh();
    return;
  }
  // If several keys go down in the same frame, the first in the order of KeyNames is taken.
  for (std::string_view key : engine::input::KeyNames()) {
    // The click that started listening is not the new binding.
    if (key == "MouseLeft" || !in.PressedThisFrame(key)) continue;
    const std::string action = Actions[listening_].name;
    listening_ = -1;
    Bind(action, std::string(key));
    return;
  }
}
