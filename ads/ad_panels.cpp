/*
 * Runs the count-down panel frame by frame and then calls a controller operation by its name, and
 * answers the two buttons of the confirmation panel. The controller is looked up at the moment it
 * is needed; if there is none, the panel still goes and a warning is logged.
 */
#include "ads/ad_panels.h"

#include <cmath>

#include "ads/ad_host.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/scene_file/field_reader.h"

void AdCountDown::OnEnable() {
  elapsed_ = 0;
  done_ = false;
  waiting_for_load_ = false;
  // The upper limit also keeps the later conversion of maxLoadWait to milliseconds small: at most
  // 60000.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 60) seconds = 3;
  if (!std::isfinite(maxLoadWait) || maxLoadWait < 0 || maxLoadWait > 60) maxLoadWait = 10;
  ShowLeft();
}

void AdCountDown::ShowLeft() {
  engine::ui::TextLabel* text = label.get();
  if (!text || waiting_for_load_) return;
  // Rounded up: with seconds 3, 0.4 s elapsed shows 3 and 2.1 s shows 1; 0 appears only when the
  // time is up.
  const int left = std::max(0, static_cast<int>(std::ceil(seconds - elapsed_)));
  std::string shown = format;
  if (auto at = shown.find("{0}"); at != std::string::npos) shown.replace(at, 3, std::to_string(left));
  text->SetText(shown);
}

void AdCountDown::Update() {
  if (done_) return;
  elapsed_ += engine::GetTime().unscaled_delta_time;
  ShowLeft();
  if (elapsed_ < seconds) return;
  AdHost* pending = waitForRewardedLoad ? AdHost::Get() : nullptr;
  if (pending && pending->RewardedLoadPending()) {
    const auto now = std::chrono::steady_clock::now();
    // The deadline is fixed on the first frame past the count-down; later frames only compare
    // against it. The flag also stops ShowLeft from writing over the loading text.
    if (!waiting_for_load_) {
      waiting_for_load_ = true;
      load_deadline_ = now + std::chrono::milliseconds(static_cast<int>(maxLoadWait * 1000));
      if (engine::ui::TextLabel* text = label.get()) text->SetText(loadingText);
    }
    // Once the load ends or the deadline passes, control falls through and the next step is called
    // either way.
    if (now < load_deadline_) return;
  }
  done_ = true;
  // Hidden first: the step it calls may show the panel again (a second offer).
  if (destroyWhenDone)
    engine::Destroy(scene_object());
  else
    scene_object()->SetActive(false);
  AdHost* controller = AdHost::Get();
  if (!controller) {
    engine::LogWarning("AdCountDown: no ad controller to call " + then);
    return;
  }
  if (!then.empty()) engine::CallOperation(controller->Controller(), then);
}

void AdPanels::Accept() {
  if (engine::SceneObject* panel = confirmation.get()) panel->SetActive(false);
  if (AdHost* controller = AdHost::Get())
    controller->ShowRewardedAdWithOrWithoutConfirmatation(false);
  else
    engine::LogWarning("AdPanels.Accept: no ad controller to show the video");
}

void AdPanels::Decline() {
  if (engine::SceneObject* panel = confirmation.get()) panel->SetActive(false);
}
