#include "game/menus/splash_handler.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/display.h"
#include "engine/ui/graphic.h"
#include "game/state/ad_link.h"
#include "game/state/progress.h"

bool SplashHandler::ShowAppOpenOnlyOnce = true;

namespace {

engine::Task SplashThenHome(std::string scene) {
  engine::SetTimeScale(1);
  co_await engine::WaitForSeconds{SplashHandler::kSplashSeconds};
  if (auto* e = engine::Engine::Current()) e->LoadScene(scene);
}

engine::Task Loading(engine::Ref<engine::ui::TextLabel> percent, engine::Ref<engine::ui::Image> fill,
                     double wait, std::string scene) {
  double t = 0;  // summed in double so 240 steps of 1/60 s reach 4 s
  for (;;) {
    // A wait that is no number or never ends would hold the player here for good.
    if (!(t < wait) || !std::isfinite(wait)) {
      if (auto* e = engine::Engine::Current()) e->LoadScene(scene);
      co_return;
    }
    if (auto* p = percent.get()) p->SetText(SplashScreen::PercentText(t, wait));
    if (auto* f = fill.get()) f->SetFillAmount(static_cast<float>(t / wait));
    t += engine::GetTime().delta_time;
    co_await engine::NextFrame{};
  }
}

}  // namespace

void SplashHandler::Start() {
  if (ShowAppOpenOnlyOnce) {
    // Cleared before the ad checks, so a missing AdLink or a flag that is off also uses up the
    // run's one try.
    ShowAppOpenOnlyOnce = false;
    if (AdLink* ads = AdLink::Get(); ads && ads->RemoteFlag("FirstTime_AppOpen_Ad_Active"))
      ads->ShowAppOpenAdAtFirstTimeIfAvailable();
  }
  StartTask(SplashThenHome(HomeSceneName));
}

std::string SplashScreen::PercentText(double t, double wait_time) {
  const double ratio = wait_time > 0 ? t / wait_time : 1.0;
  // 12.5 becomes 12 and 37.5 becomes 38.
  const double percent = std::nearbyint(ratio * 100.0);  // the default rounding mode: halves to even
  if (!std::isfinite(percent)) return "100%";
  // The clamp keeps the cast within what a long long can hold.
  return std::to_string(static_cast<long long>(std::clamp(percent, -1e9, 1e9))) + "%";
}

void SplashScreen::Start() {
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  // Loading runs as fast as the machine can draw, and nothing dims the screen meanwhile.
  engine::platform::SetTargetFrameRate(kTargetFrameRate);
  engine::platform::SetSleepTimeout(engine::platform::SleepTimeout::NeverSleep);
  Progress::EnsureLoaded();
  StartTask(Loading(percentTxt, fillImg, static_cast<double>(WaitTime), NextSceneName));
}
