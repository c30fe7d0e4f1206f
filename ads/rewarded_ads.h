// Rewarded formats and the reward decision, the third part of the ad controller: the
// confirmed offer, the count-down while the ad loads, the choice between the two rewarded
// formats (alternating when both are loaded), the decision a short while after the ad closes,
// the grant into the loaded scene's receiver, and the no-ad path (a rewarded promotion, or a
// dialog saying that no ad or no internet is there). The ads themselves are loaded by the
// full-screen part, which this part reads them from.
//
// Every shown rewarded ad gets its own session: the reward callback (which may come from the
// network's thread) marks that session earned, and the decision reads that session, so a late
// or repeated callback can neither grant twice nor leak into the next ad.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "services/ad_types.h"

namespace engine {
class Behaviour;
}
namespace services {
class FullScreenAd;
}
struct AdSettings;
class FullScreenAds;

class RewardedAds {
 public:
  using AdType = services::AdType;
  using AdPtr = std::shared_ptr<services::FullScreenAd>;

  // What the rewarded formats ask of the promotions, wired by the controller.
  struct Links {
    std::function<bool()> canShowCrossPromotions;
    std::function<void(bool)> showCrossPromo;  // argument: rewarded
  };

  RewardedAds(engine::Behaviour& owner, AdSettings& settings, FullScreenAds& fullScreen);
  ~RewardedAds();
  void Wire(Links links) { links_ = std::move(links); }

  // The controller's lifecycle.
  void OnEnable();
  void OnDisable();
  void Update();
  void OnFocusRegained();

  // ShowAd(REWARDED) and ShowAd(REWARDED_INTERSTITIAL).
  void ShowAd(AdType type);
  void ShowRewardedAd();
  void ShowRewarded();
  void ShowRewardedInterstitialAd();
  void ShowRewardedInterstitialAdFunc();
  void ShowRewardedInterstitial();
  void ShowRewardedAdWithOrWithoutConfirmatation(bool state);
  void ShowRewardedAdAfterCounter();
  void CheckWhichAdToShow();
  bool IsRewardedAdAvailable() const;
  bool IsRewardedInterstitialAdAvailable() const;
  // The format asked for (RewardedAdTypeToShow) is still loading.
  bool RewardedLoadPending() const;
  engine::Task DecideForReward();
  engine::Task GaveRewardWithDelay();
  void showNoRewardedAdDialog();
  void NoRewardedAdAvailable();
  void RewardUser();
  void DontRewardUser();
  void RewardedAdNotAvailable();
  engine::Task ShowDialogue(std::string dialog);
  // The handlers of a loaded rewarded ad (the full-screen part calls it after each load).
  void AttachHandlers(AdType type, const AdPtr& ad);
  // Rewards granted this run (tests, and the log line of each grant).
  int rewardsGranted() const { return rewards_granted_; }

  std::string RewardedAdTypeToShow;
  bool showNoAdAvailable = false;
  bool loadAllRewardedAds = false;

 private:
  struct RewardSession;
  void ShowRewardedFormat(AdType type);
  void QueueRewardDecision(const void* ad);
  void ForgetRewardSession(const void* ad);
  void Decide(std::shared_ptr<RewardSession> session);
  void Grant(const std::shared_ptr<RewardSession>& session);

  engine::Behaviour& owner_;
  AdSettings& settings_;
  FullScreenAds& fullScreen_;
  Links links_;
  std::vector<std::shared_ptr<RewardSession>> reward_sessions_;  // rewarded ads shown, not closed
  std::deque<std::shared_ptr<RewardSession>> closed_sessions_;   // closed, decision pending
  engine::TaskHandle no_ad_task_;
  int rewards_granted_ = 0;
  int reward_subscriptions_[3] = {};
};
