/*
 * Hands out the one AdState through a function-local static, built on the first Get, so it exists
 * whichever caller comes first, and sets that same object back field by field between tests.
 */
#include "ads/ad_state.h"

#include "ads/ad_events.h"

AdState& AdState::Get() {
  static AdState state;
  return state;
}

void AdState::ResetForTests() {
  AdState& s = Get();
  // These values repeat the member initialisers in ad_state.h by hand: a default changed there has
  // to be changed here too, or tests start from another state than a run does.
  s.currentState = States::OnGameOver;
  s.previousRewardedAdShown = RewardedAdsShowState::None;
  s.isInternetAvaialble = s.isInternetBeingChecked = s.shouldShowRateMenu = false;
  s.isLowEndDevice = s.limitAds = false;
  s.showBannerAd = s.showAdaptiveBannerAd = s.showNativeBannerAd = s.showStaticAd = true;
  s.showInterstitialAd = s.showRewardedAd = s.showRewardedInterstitialAd = s.showAppOpenAd = true;
  s.sawRewarded = s.sawCompleteRewardedAd = s.isRewardedAdClosed = s.IsAdWasShowing = false;
  s.adtypeToShow = "Interstial";
  s.isInitialized = false;
  s._isInitialized.reset();
  s.TestDeviceIds.clear();
  s.startSequenceAsks = s.awaitingConsentAnswer = false;
  s.seq_CrossPromo = 0;
  s.isfirstTime = s.isInternetWorking = s.isUiOverNgui = false;
  s.maxTryForInternet = 3;
  s.curTryForInternet = 0;
  s.onRemoteConfigSuccess = nullptr;
  s.loadNextScene = nullptr;
  s.reviewDialogMethod = nullptr;
  s.bannerLoadingSuccessfulMethod = s.bannerLoadingFailedMethod = s.adaptiveBannerLoadingSuccessfulMethod =
      s.adaptiveBannerLoadingFailedMethod = s.nativeBannerShowMethod = s.nativeBannerLoadingFailedMethod =
          nullptr;
  AdEvents::Clear();
}
