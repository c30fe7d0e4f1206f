// The full-screen ads' events that other objects follow (a loading screen, a receiver of the
// reward, the promotions): each raised only when it has subscribers. Add returns the id that
// Remove takes. Main thread only.
#pragma once

#include <functional>

enum class AdEvent : int {
  staticAdLoadMethod,
  staticAdLoadFailedMethod,
  staticAdShowingMethod,
  staticAdShowingFailedMethod,
  staticAdClosedMethod,
  videoAdLoadMethod,
  videoAdLoadFailedMethod,
  videoAdShowingMethod,
  videoAdShowingFailedMethod,
  videoAdClosedMethod,
  rewardedAdLoadMethod,
  rewardedAdLoadFailedMethod,
  rewardedAdShowingMethod,
  rewardedAdShowingFailedMethod,
  rewardedInterstitialAdLoadMethod,
  rewardedInterstitialAdLoadFailedMethod,
  rewardedInterstitialAdShowingMethod,
  rewardedInterstitialAdShowingFailedMethod,
  gaveRewardMethod,
  cancelRewardedAdMethod,
  noRewardedVideoMethod,
  adsLoadingUIMethod,
  crossPromotiongMethod,
  Count
};

namespace AdEvents {

// 0 (nothing added) for an event out of range or an empty handler.
int Add(AdEvent event, std::function<void()> handler);
void Remove(AdEvent event, int id);
bool HasSubscribers(AdEvent event);
void Raise(AdEvent event);
// Drops every subscriber (AdState::ResetForTests).
void Clear();

}  // namespace AdEvents
