/*
 * Puts the lock game's values into its labels and switches its objects on and off, keeping no game
 * state of its own. Calls resolve their references afresh and skip a target that is not set, so a
 * screen with only some labels wired still works. Numbers become text here, while the mute switch
 * is passed on to the AudioManager.
 */
#include "game/lockpick/lock_canvas_manager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/lockpick/audio_manager.h"

namespace {

void Write(const engine::Ref<engine::ui::TextLabel>& label, std::string text) {
  if (engine::ui::TextLabel* l = label.get()) l->SetText(std::move(text));
}

}  // namespace

void LockCanvasManager::ShowLabel(const engine::Ref<engine::ui::TextLabel>& label, bool shown) {
  if (engine::ui::TextLabel* l = label.get()) l->scene_object()->SetActive(shown);
}

// A label that is not set counts as hidden.
bool LockCanvasManager::LabelShown(const engine::Ref<engine::ui::TextLabel>& label) {
  engine::ui::TextLabel* l = label.get();
  return l && l->scene_object()->active_self();
}

void LockCanvasManager::SetTimeText(float currTime) {
  if (!std::isfinite(currTime)) {
    engine::LogWarning("LockCanvasManager: the time to show is not a number; the time label is unchanged");
    return;
  }
  char text[400];
  // Floored first because "%.0f" alone rounds to nearest: 59.7 shows as 59, not 60, so a second is
  // shown only once it is complete.
  std::snprintf(text, sizeof text, "%.0f", std::floor(currTime));
  Write(timeText, text);
}

void LockCanvasManager::SetButtonsActive(bool isActive) {
  for (auto& button : buttonObjs)
    if (engine::SceneObject* o = button.get()) o->SetActive(isActive);
}

void LockCanvasManager::SetSkillText(int skill) { Write(skillText, std::to_string(skill)); }
void LockCanvasManager::SetPinsText(int pins) { Write(pinsText, std::to_string(pins)); }
void LockCanvasManager::SetLockLevelText(std::string level) { Write(lockLevelText, std::move(level)); }

void LockCanvasManager::OnHowToPlayClick(bool _isActive) {
  if (engine::SceneObject* panel = howToPlayContainer.get()) panel->SetActive(_isActive);
}

void LockCanvasManager::OnVolumeClick() {
  if (AudioManager* audio = AudioManager::Instance()) audio->ToggleAudioMute();
}
