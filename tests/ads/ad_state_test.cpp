// The ad layer's process-wide state has one reset: every flag back to the value a run starts
// with and every subscriber dropped, while the hooks the program installs once stay.
#include "ads/ad_state.h"

#include <gtest/gtest.h>

#include "ads/ad_events.h"
#include "ads/gdpr_script.h"

namespace {

// Starts from a reset because the state is process-wide and an earlier test may have changed it,
// then moves each value off its default, resets again and compares.
TEST(AdState, ResetForTestsRestoresEveryFlagDropsSubscribersAndKeepsTheInstalledHooks) {
  AdState::ResetForTests();
  // This reference is held across the second reset, so the checks below need the reset to change
  // the object in place.
  AdState& s = AdState::Get();
  // Everything a run changes, changed.
  s.currentState = AdState::States::OnPause;
  s.previousRewardedAdShown = AdState::RewardedAdsShowState::Rewarded;
  s.isInternetAvaialble = s.isInternetBeingChecked = s.shouldShowRateMenu = true;
  s.isLowEndDevice = s.limitAds = true;
  // These flags start out true, so the changed value here is false, the reverse of the flags
  // above.
  for (bool* on : {&s.showBannerAd, &s.showAdaptiveBannerAd, &s.showNativeBannerAd, &s.showStaticAd,
                   &s.showInterstitialAd, &s.showRewardedAd, &s.showRewardedInterstitialAd, &s.showAppOpenAd})
    *on = false;
  s.sawRewarded = s.isRewardedAdClosed = s.IsAdWasShowing = true;
  s.adtypeToShow = "Rewarded";
  s.isInitialized = true;
  // An optional holding false still holds a value, so has_value() below passes only if the reset
  // empties it.
  s._isInitialized = true;
  s.TestDeviceIds = {"SIMULATOR"};
  GDPRScript::StartSequenceAsks();
  s.seq_CrossPromo = 2;
  s.curTryForInternet = 2;
  int raised = 0;
  // One counter serves every subscriber, so a single leftover call from any of them would show.
  AdEvents::Add(AdEvent::gaveRewardMethod, [&] { ++raised; });
  s.onRemoteConfigSuccess = [&](const std::map<std::string, std::string>&) { ++raised; };
  s.loadNextScene = s.reviewDialogMethod = s.bannerLoadingSuccessfulMethod =
      s.nativeBannerShowMethod = [&] { ++raised; };
  // The program's hooks.
  int hooks = 0;
  s.instanceChanged = [&](AdController*) { ++hooks; };
  s.reportObserver = [&](const std::string&, const std::string&) { ++hooks; };
  // A fixed reading lets the check after the reset tell this very clock from a replacement.
  s.wallClock = [] { return 42.0; };
  s.rewardFallback = [&] { ++hooks; };

  AdState::ResetForTests();

  EXPECT_EQ(s.currentState, AdState::States::OnGameOver);
  EXPECT_EQ(s.previousRewardedAdShown, AdState::RewardedAdsShowState::None);
  EXPECT_FALSE(s.isInternetAvaialble || s.isInternetBeingChecked || s.shouldShowRateMenu);
  EXPECT_FALSE(s.isLowEndDevice || s.limitAds);
  EXPECT_TRUE(s.showBannerAd && s.showAdaptiveBannerAd && s.showNativeBannerAd && s.showStaticAd &&
              s.showInterstitialAd && s.showRewardedAd && s.showRewardedInterstitialAd && s.showAppOpenAd);
  EXPECT_FALSE(s.sawRewarded.load() || s.isRewardedAdClosed.load() || s.IsAdWasShowing.load());
  EXPECT_EQ(s.adtypeToShow, "Interstial");
  EXPECT_FALSE(s.isInitialized);
  EXPECT_FALSE(s._isInitialized.has_value());
  EXPECT_TRUE(s.TestDeviceIds.empty());
  EXPECT_FALSE(GDPRScript::AwaitingConsentAnswer());
  EXPECT_FALSE(s.startSequenceAsks);
  EXPECT_EQ(s.seq_CrossPromo, 0);
  EXPECT_EQ(s.curTryForInternet, 0);
  EXPECT_FALSE(AdEvents::HasSubscribers(AdEvent::gaveRewardMethod));
  // With no subscriber left this raise must reach nobody; a zero count also shows that the reset
  // itself called none of the callbacks.
  AdEvents::Raise(AdEvent::gaveRewardMethod);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(s.onRemoteConfigSuccess || s.loadNextScene || s.reviewDialogMethod ||
               s.bannerLoadingSuccessfulMethod || s.nativeBannerShowMethod);
  ASSERT_TRUE(s.instanceChanged && s.reportObserver && s.wallClock && s.rewardFallback);
  EXPECT_EQ(s.wallClock(), 42.0);

  // The hooks survive the reset, and three of them capture a local by reference, so they must be
  // emptied before the test returns or a later call would touch a dead variable.
  s.instanceChanged = nullptr;
  s.reportObserver = nullptr;
  s.wallClock = nullptr;
  s.rewardFallback = nullptr;
  EXPECT_EQ(hooks, 0);
}

}  // namespace
