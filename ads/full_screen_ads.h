// Full-screen formats, the second part of the ad controller: the load family of the four
// loadable formats (display: static, interstitial; rewarded: rewarded, rewarded interstitial)
// with the start-up chaining and the deferral queue between the two families, showing the
// display formats behind the count-down before an ad, the loading screen, and the event
// handlers every loaded display ad gets. The rewarded formats are loaded here and shown by the
// rewarded part (rewarded_ads.h), which gets the loaded ads from here; the app-open ad is in
// app_open_ad.h.
//
// Threads: the ads network may answer a load or raise an ad's event on its own thread. Every
// answer is handed to the main thread before it touches this part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "services/ad_types.h"

namespace engine {
class Behaviour;
class SceneObject;
}  // namespace engine
namespace services {
class FullScreenAd;
struct AdValue;
}  // namespace services
struct AdSettings;

class FullScreenAds {
 public:
  using AdType = services::AdType;
  using AdPtr = std::shared_ptr<services::FullScreenAd>;

  // What the full-screen formats hand on, wired by the controller.
  struct Links {
    std::function<void(bool)> showCrossPromo;        // the promotion instead of a missing ad (rewarded?)
    std::function<void()> showRewardedAfterCounter;  // the rewarded part shows
    std::function<void(AdType, const AdPtr&)> attachRewardedHandlers;  // a rewarded ad loaded
  };

  FullScreenAds(engine::Behaviour& owner, AdSettings& settings);
  void Wire(Links links) { links_ = std::move(links); }

  // The controller's lifecycle.
  void SetUpFullScreenPanels();  // on creation
  void OnEnable();
  void OnDisable();

  // The display formats of ShowAd (STATIC, INTERSTITIAL).
  void ShowAd(AdType type);
  void RequestStatic();
  void RequestInterstitial();
  void RequestRewarded();
  void RequestRewardedInterstitial();
  void ShowStatic();
  void ShowInterstitial();
  void ShowStaticAd(bool isShowLoading);
  void ShowInterstitialAd(bool isShowLoading);
  bool IsStaticAdAvailable() const { return static_cast<bool>(staticAd); }
  bool IsInterstitialAdAvailable() const { return static_cast<bool>(interstitialAd); }
  void DestroyStaticAd();
  void DestroyInterstitialAd();
  void EnableCounterBeforeAd();
  void ShowAdAfterTheCounter();
  void ShowInterstitialAfterCounter();
  void ShowStaticAdAfterCounter();
  void ShowAdsLoadingUI();
  void DestroyAdsLoadingUI();
  void OnAdLoadingComplete();

  // The first load flow is over (or skipped): ads may show, and loads no longer chain.
  void AllowShowing() {
    isFirstAdsFlowdone = true;
    canShowAds = true;
  }
  bool Chaining() const { return !isFirstAdsFlowdone; }

  // For the rewarded part and the app-open ad.
  AdPtr& AdOf(AdType type);
  bool& InFlight(AdType type);
  // A loaded ad's paid event (every format) and its opening, to the analytics manager.
  void Paid(AdType type, const services::AdValue& value, const services::FullScreenAd* held);
  void AdOpened(const std::string& name);
  // A placement's ad (ShowAd of a display format) comes only when minSecondsBetweenAds of real
  // time have passed since the last full-screen ad of any format opened; false, with one log
  // line, while it is too soon.
  bool PlacementMayShow() const;
  double lastAdOpenedAt = -1;  // the engine's real time when a full-screen ad last opened; -1 none

  AdPtr staticAd, interstitialAd, rewardedAd, rewardedInterstitialAd;
  bool isStaticAdBeingRequested = false, isInterstitialAdBeingRequested = false,
       isRewardedAdBeingRequested = false, isRewardedInterstitialAdBeingRequested = false;
  bool isStaticAdLoaded = false, isInterstitialLoaded = false, isRewardedAdLoaded = false,
       isRewardedInterstitialLoaded = false;
  std::vector<AdType> methodstobeloaded;  // deferral queue between the two families
  AdType cur_AdType = AdType::STATIC;
  bool canShowAds = false;
  bool isFirstAdsFlowdone = false;

 private:
  void LoadFormat(AdType type);
  void OnLoaded(AdType type, uint64_t attempt, AdPtr ad, bool failed, const std::string& error);
  void FollowUp(AdType type);
  void RegisterHandlers(AdType type, const AdPtr& ad);
  void ShowCrossPromo(bool isRewarded);

  engine::Behaviour& owner_;
  AdSettings& settings_;
  Links links_;
  int loading_subscription_ = 0;
  uint64_t load_attempt_[4] = {};
  engine::Ref<engine::SceneObject> loading_ui_;
};
