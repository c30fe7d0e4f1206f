// The menu scene "Home": MainMenu (start-up, play by scene name, exit, help, reset) and
// MenuHandler (balance, play into the gameplay scene after 6 seconds, the settings and exit
// panels, steering mode, volume and the other settings, links, the watch-for-cash offer).
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "game/state/economy.h"
#include "game/state/game_phase.h"

namespace engine::ui {
class TextLabel;
class Slider;
}  // namespace engine::ui

class MainMenu : public engine::Behaviour {
  SW_COMPONENT(MainMenu)

  Scenes NextScene = Scenes::GamePlay;
  engine::Ref<engine::SceneObject> HelpScreen;
  engine::Ref<engine::SceneObject> ExitDialogue;

  void Start() override;

  void PlayBtn();
  void Exit();
  void ResetSaveData();

  template <class V>
  void Fields(V& v) {
    v("NextScene", NextScene);
    v("HelpScreen", HelpScreen);
    v("ExitDialogue", ExitDialogue);
  }
};

class MenuHandler : public engine::Behaviour {
  SW_COMPONENT(MenuHandler)

  static constexpr float kPlayDelay = 6.0f;  // game seconds from Play to the gameplay scene
  static constexpr int kCashReward = Economy::kAdvertisementReward;

  engine::Ref<engine::ui::TextLabel> Currency;
  // One per steering mode; each one's first child is its selection mark.
  std::vector<engine::Ref<engine::SceneObject>> Buttons;
  engine::Ref<engine::SceneObject> MainMenu;
  engine::Ref<engine::SceneObject> Options;
  engine::Ref<engine::SceneObject> QUit;
  engine::Ref<engine::SceneObject> Loading;
  engine::Ref<engine::ui::Slider> VolumeSlider;
  // The desktop settings beside the volume.
  engine::Ref<engine::ui::Slider> SensitivitySlider;
  engine::Ref<engine::ui::TextLabel> InvertLookText;
  engine::Ref<engine::ui::TextLabel> FullscreenText;
  // ---- render scale setting: the button's label ("Render scale: Auto", "...: 75%")
  engine::Ref<engine::ui::TextLabel> RenderScaleText;
  // The watch-for-cash offer: shown only while an advertising controller can play the video.
  engine::Ref<engine::SceneObject> CashOffer;
  // The rate dialog is offered on the menu once after each newly won mission, when none of
  // these screens is up (first-start screens, daily rewards, the side panels, loading).
  std::vector<engine::Ref<engine::SceneObject>> RateWaitsFor;
  static constexpr float kRateDelay = 1.5f;  // real seconds on the menu before the offer
  // The newest level at the last offer (preference, integer).
  static constexpr const char* kRateOfferedAtLevel = "RateOfferedAtLevel";

  ~MenuHandler() override;
  // The balance label follows the wallet from the first frame on.
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void Play();
  void Quit();
  void OpenSettingsPanel();
  void CloseSettingsPanel();
  void OpenExitPanel();
  void CloseExitPanel();
  void VolumeValue();
  void SensitivityValue();
  void ToggleInvertLook();
  void ToggleFullscreen();
  // Steps "RenderScale" through Auto, 100 %, 75 % and 50 %, and back to Auto.
  void CycleRenderScale();
  void Link(std::string Link);
  void SelectControls(int Cont);
  void CheckControls();
  void WatchVideoAD_ForCash();
  // The watch-for-cash reward arriving: 500 coins into the save record.
  void GiveRewardAfterAD();
  // The balance label shows the save record's coins again (after a reward or a purchase).
  void ShowBalance();

  template <class V>
  void Fields(V& v) {
    v("Currency", Currency);
    v("Buttons", Buttons);
    v("MainMenu", MainMenu);
    v("Options", Options);
    v("QUit", QUit);
    v("Loading", Loading);
    v("VolumeSlider", VolumeSlider);
    v("SensitivitySlider", SensitivitySlider);
    v("InvertLookText", InvertLookText);
    v("FullscreenText", FullscreenText);
    v("RenderScaleText", RenderScaleText);
    v("CashOffer", CashOffer);
    v("RateWaitsFor", RateWaitsFor);
  }

 private:
  void ShowToggles();
  // A mission was won since the rate dialog was last offered.
  bool RatingDue() const;
  bool ScreensFreeForRating() const;
  engine::Task OfferRatingWhenFree();
  void OpenPanel(const engine::Ref<engine::SceneObject>& panel, const char* event, const char* flag);
  void ClosePanel(const engine::Ref<engine::SceneObject>& panel);
  bool loading_ = false;
  int balance_listener_ = 0;
};
