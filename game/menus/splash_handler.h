// The first scenes of a run: the splash (offers the first-start app-open ad once per run,
// then moves on to the menu after 5 seconds) and the loading screen (raises the frame-rate
// target, keeps the screen awake, loads the save, fills a bar and a percent label over WaitTime
// seconds, then loads the next scene).
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/state/game_phase.h"

namespace engine::ui {
class TextLabel;
class Image;
}  // namespace engine::ui

class SplashHandler : public engine::Behaviour {
  SW_COMPONENT(SplashHandler)

  static constexpr float kSplashSeconds = 5.0f;
  // True when the program starts; the first splash of the run clears it.
  static bool ShowAppOpenOnlyOnce;

  std::string HomeSceneName = "Home";

  void Start() override;

  template <class V>
  void Fields(V& v) {
    v("HomeSceneName", HomeSceneName);
  }
};

class SplashScreen : public engine::Behaviour {
  SW_COMPONENT(SplashScreen)

  static constexpr int kTargetFrameRate = 300;  // the frame-rate target the loading screen sets

  std::string NextSceneName = "Home";
  Scenes NextScene = Scenes::MainMenu;  // kept for designers; the scene loaded is NextSceneName
  engine::Ref<engine::ui::TextLabel> percentTxt;
  engine::Ref<engine::ui::Image> fillImg;
  float WaitTime = 3.0f;

  void Start() override;

  // t / WaitTime x 100 rounded to the nearest whole number (halves to the even one), and "%".
  static std::string PercentText(double t, double wait_time);

  template <class V>
  void Fields(V& v) {
    v("NextSceneName", NextSceneName);
    v("NextScene", NextScene);
    v("percentTxt", percentTxt);
    v("fillImg", fillImg);
    v("WaitTime", WaitTime);
  }
};
