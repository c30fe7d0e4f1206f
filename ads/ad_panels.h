// The panels the controller shows around full-screen ads, drawn in the game window:
//   AdCountDown  counts down (real time) while it is active, shows "Ad in 3 ..." and then asks
//                the controller for the next step by operation name (the count-down before a
//                static or interstitial ad: "ShowAdAfterTheCounter"; the one while a rewarded
//                ad loads: "CheckWhichAdToShow"; the loading screen: "DestroyAdsLoadingUI").
//   AdPanels     the rig of the "FullScreenAdPanels" template: where its panels are, for a
//                controller whose scene sets none of its own.
// The confirmation panel's buttons call the controller by name too ("AdController.
// ShowRewardedAdWithOrWithoutConfirmatation" false to accept).
#pragma once

#include <chrono>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"

class AdCountDown : public engine::Behaviour {
  SW_COMPONENT(AdCountDown)

  float seconds = 3;
  engine::Ref<engine::ui::TextLabel> label;
  std::string format = "Ad in {0}";  // {0}: whole seconds left
  std::string then;                  // AdController operation called when the count-down ends
  bool destroyWhenDone = false;      // a template instance (loading screen) goes; a panel hides
  // The rewarded count-down: past its seconds it keeps waiting while the asked-for video is
  // still loading, up to `maxLoadWait` seconds of wall time (a load takes wall time).
  bool waitForRewardedLoad = false;
  float maxLoadWait = 10;
  std::string loadingText = "Loading...";

  void OnEnable() override;
  void Update() override;

  template <class V>
  void Fields(V& v) {
    v("seconds", seconds);
    v("label", label);
    v("format", format);
    v("then", then);
    v("destroyWhenDone", destroyWhenDone);
    v("waitForRewardedLoad", waitForRewardedLoad);
    v("maxLoadWait", maxLoadWait);
    v("loadingText", loadingText);
  }

 private:
  void ShowLeft();
  float elapsed_ = 0;
  bool done_ = false;
  bool waiting_for_load_ = false;
  std::chrono::steady_clock::time_point load_deadline_;
};

class AdPanels : public engine::Behaviour {
  SW_COMPONENT(AdPanels)

  engine::Ref<engine::SceneObject> counter, confirmation, rewardCounter;
  engine::Ref<engine::ui::TextLabel> confirmationText;

  // The confirmation panel's buttons: watch the offered video, or leave it.
  void Accept();
  void Decline();

  template <class V>
  void Fields(V& v) {
    v("counter", counter);
    v("confirmation", confirmation);
    v("confirmationText", confirmationText);
    v("rewardCounter", rewardCounter);
  }
};
