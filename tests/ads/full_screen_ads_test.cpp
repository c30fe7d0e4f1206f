// Full-screen and rewarded ads on the seeded ads network stand-in: the gates of ShowAd, the
// deferral queue between the two load families, the app-open ad's expiry and suppression, the
// pause alternation, the choice between the two rewarded formats and the no-ad path.
#include "engine/core/scene_object.h"
#include "tests/ads/ads_fixture.h"

namespace {

using AdType = AdController::AdType;
using Shown = AdConstants::RewardedAdsShowState;

class FullScreenAds : public AdsFixture {
 protected:
  ~FullScreenAds() override {
    AdState::Get().crossPromotionHook = nullptr;
    AdState::Get().rewardFallback = nullptr;
    AdState::Get().wallClock = nullptr;
  }
  // A controller past its start-up (without internet, so nothing was preloaded), then online:
  // every load from here on is the test's own.
  AdController* Ready(const std::function<void(AdController&)>& setup = nullptr) {
    Sites({});
    AdController* c = PlaceController([&](AdController& a) {
      a.useRemoteConfig = false;
      if (setup) setup(a);
    });
    if (!c) return nullptr;
    EXPECT_TRUE(PumpUntilLog("------ ADS INITIALIZING FAILED -------"));
    Frames(60 * 7);  // past the preloading schedule
    AdState::Get().isInternetAvaialble = true;
    services::AdsNetwork::Instance().Initialize(nullptr);
    AdState::Get().crossPromotionHook = [this](bool rewarded) { promos.push_back(rewarded); };
    AdState::Get().rewardFallback = [this] { ++grants; };
    return c;
  }
  int Requests() const { return services::AdsNetwork::Instance().load_requests(); }
  bool Loaded(AdController* c, AdType type) {
    return PumpUntil([&] {
      switch (type) {
        case AdType::STATIC:
          return c->fullScreen().staticAd != nullptr;
        case AdType::INTERSTITIAL:
          return c->fullScreen().interstitialAd != nullptr;
        case AdType::REWARDED:
          return c->fullScreen().rewardedAd != nullptr;
        case AdType::REWARDED_INTERSTITIAL:
          return c->fullScreen().rewardedInterstitialAd != nullptr;
        default:
          return c->appOpen().openAd != nullptr;
      }
    });
  }
  static bool Active(const engine::Ref<engine::SceneObject>& o) { return o && o->active_self(); }
  static std::shared_ptr<services::FullScreenAd> OnScreen() {
    return services::AdsNetwork::Instance().ShowingAd();
  }
  // Closes the ad on screen (earned or not) and lets its events and the decision run.
  void CloseShown(bool earned) {
    auto ad = OnScreen();
    ASSERT_TRUE(ad);
    ad->Close(earned);
    Settle(40);
  }
  // `frames` frames with a little wall time each, for the network's answers from its thread.
  void Settle(int frames) {
    int n = 0;
    PumpUntil([&] { return n++ >= frames; });
  }

  // One element for each cross-promotion call, holding its argument: false for display formats.
  std::vector<bool> promos;
  int grants = 0;
};

TEST_F(FullScreenAds, WithAdsRemovedDisplayFormatsFallBackToCrossPromotionAndRewardedStillWorks) {
  AdController* c = Ready([](AdController& a) { a.showCrossPromotions = true; });
  ASSERT_TRUE(c);
  AdConstants::disableAds();
  const int before = Requests();
  c->ShowAd(AdType::INTERSTITIAL);
  c->ShowAd(AdType::STATIC);
  EXPECT_EQ(promos, (std::vector<bool>{false, false}));
  c->RequestStatic();
  c->RequestInterstitial();
  EXPECT_EQ(Requests(), before) << "nothing display is requested while ads are removed";
  c->ShowAd(AdType::REWARDED);
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_EQ(c->rewarded().RewardedAdTypeToShow, "Rewarded");
  EXPECT_TRUE(Active(c->RewardAdsCounter));
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING REWARDED AD ------"));
  CloseShown(true);
  EXPECT_EQ(grants, 1);
}

TEST_F(FullScreenAds, InterstitialSwitchedOffIsHandledExactlyAsStatic) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestStatic();
  ASSERT_TRUE(Loaded(c, AdType::STATIC));
  AdState::Get().showInterstitialAd = false;
  for (AdType asked : {AdType::STATIC, AdType::INTERSTITIAL}) {
    SCOPED_TRACE(static_cast<int>(asked));
    AdState::Get().adtypeToShow = "";
    c->fullScreen().cur_AdType = AdType::OPEN_AD;
    c->ShowAd(asked);
    EXPECT_EQ(c->fullScreen().cur_AdType, AdType::STATIC);
    EXPECT_EQ(AdState::Get().adtypeToShow, "Static");
    EXPECT_TRUE(Active(c->AdsCounterPanel));
    c->AdsCounterPanel->SetActive(false);
  }
  // The count-down ends by showing the static ad; closing it asks for the next one.
  c->ShowAd(AdType::INTERSTITIAL);
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING STATIC AD ------"));
  EXPECT_FALSE(Active(c->AdsCounterPanel));
  EXPECT_TRUE(AdState::Get().IsAdWasShowing.load());
  const int before = Requests();
  CloseShown(false);
  EXPECT_TRUE(log.Contains("(------ CLOSED STATIC AD ------"));
  EXPECT_EQ(Requests(), before + 1);
}

TEST_F(FullScreenAds, DisplayRequestWhileRewardedLoadsIsQueuedOnceAndIssuedAfterIt) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestRewarded();
  ASSERT_TRUE(c->fullScreen().isRewardedAdBeingRequested);
  const int before = Requests();
  c->RequestStatic();
  c->RequestStatic();
  EXPECT_EQ(c->fullScreen().methodstobeloaded, std::vector<AdType>{AdType::STATIC});
  EXPECT_EQ(Requests(), before);
  ASSERT_TRUE(Loaded(c, AdType::STATIC)) << "issued when the rewarded load finished";
  EXPECT_TRUE(c->fullScreen().rewardedAd);
  EXPECT_TRUE(c->fullScreen().methodstobeloaded.empty());
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_LT(log.Find("(------ REWARDED AD LOADED ------"), log.Find("------ REQUESTING STATIC AD -------"));
}

TEST_F(FullScreenAds, RewardedRequestQueuedWhileInterstitialLoadsIsDroppedWhenItFinishes) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestInterstitial();
  const int before = Requests();
  c->RequestRewarded();
  EXPECT_EQ(c->fullScreen().methodstobeloaded, std::vector<AdType>{AdType::REWARDED});
  ASSERT_TRUE(Loaded(c, AdType::INTERSTITIAL));
  Settle(10);
  EXPECT_TRUE(c->fullScreen().methodstobeloaded.empty());
  EXPECT_EQ(Requests(), before) << "the dropped rewarded request is not made";
  EXPECT_FALSE(c->fullScreen().rewardedAd);
}

TEST_F(FullScreenAds, StartUpChainingPassesFailedGatesOnAndARewardedLoadRunsStaticThenInterstitial) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->fullScreen().isFirstAdsFlowdone = false;
  c->fullScreen().canShowAds = false;
  c->RequestRewarded();
  ASSERT_TRUE(PumpUntil([&] { return c->fullScreen().interstitialAd != nullptr; }));
  const int r = log.Find("(------ REWARDED AD LOADED ------");
  const int s = log.Find("------ REQUESTING STATIC AD -------", r);
  EXPECT_GE(s, 0);
  EXPECT_GE(log.Find("------ REQUESTING INTERSITIAL AD -------", s), 0);
  EXPECT_TRUE(c->fullScreen().canShowAds);
  // A rewarded-interstitial request whose gate fails ends the chaining by itself.
  c->fullScreen().isFirstAdsFlowdone = false;
  AdState::Get().showRewardedInterstitialAd = false;
  c->RequestRewardedInterstitial();
  EXPECT_TRUE(c->fullScreen().isFirstAdsFlowdone);
}

TEST_F(FullScreenAds, AppOpenAdExpiresAfterFourHoursAndSkipsTheFirstReturnAfterAnotherAd) {
  double now = 1'000'000;
  AdState::Get().wallClock = [&] { return now; };
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestAndLoadOpenAd();
  ASSERT_TRUE(Loaded(c, AdType::OPEN_AD));
  EXPECT_EQ(c->appOpen()._expireTime, now + 4 * 3600.0);

  // An interstitial shown and closed: the next focus return only clears the mark.
  c->RequestInterstitial();
  ASSERT_TRUE(Loaded(c, AdType::INTERSTITIAL));
  c->ShowAd(AdType::INTERSTITIAL);
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING INTERSTITIAL AD ------"));
  CloseShown(false);
  c->ShowAd(AdType::OPEN_AD);
  EXPECT_FALSE(OnScreen());
  EXPECT_FALSE(AdState::Get().IsAdWasShowing.load());
  c->ShowAd(AdType::OPEN_AD);
  EXPECT_TRUE(log.Contains("Showing app open ad."));
  ASSERT_TRUE(OnScreen());
  CloseShown(false);
  EXPECT_TRUE(log.Contains("------ CLOSED OPEN AD -------"));
  EXPECT_FALSE(c->appOpen().isOpenAdBeingRequested);

  // The reloaded ad, four hours and a second later: not shown, and guarded from then on.
  ASSERT_TRUE(PumpUntil([&] { return c->appOpen().openAd && c->appOpen().openAd->CanShowAd(); }));
  now += 4 * 3600.0 + 1;
  log.Clear();
  c->ShowAdIfAvailable();
  EXPECT_TRUE(log.Contains("App open ad is not ready yet.", engine::LogLevel::Error));
  EXPECT_FALSE(OnScreen());
  EXPECT_TRUE(c->appOpen().isOpenAdBeingRequested);
  c->ShowAd(AdType::OPEN_AD);
  EXPECT_FALSE(log.Contains("Showing app open ad."));
}

TEST_F(FullScreenAds, PauseAlternatesStaticAndInterstitialBeginningWithStatic) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  AdState::Get().currentState = AdConstants::States::OnPause;
  std::vector<AdType> seen;
  for (int i = 0; i < 4; ++i) {
    c->ChangeState();
    seen.push_back(c->fullScreen().cur_AdType);
  }
  EXPECT_EQ(seen, (std::vector<AdType>{AdType::STATIC, AdType::INTERSTITIAL, AdType::STATIC,
                                       AdType::INTERSTITIAL}));
  EXPECT_EQ(c->staticAdCount, 5);
}

TEST_F(FullScreenAds, RewardedFormatChoiceFollowsWhatIsLoadedAndWhatWasShownLast) {
  struct Case {
    const char* asked;
    bool rewarded, interstitial;
    Shown previous;
    const char* expect;  // "R", "I" or "" (nothing shown)
  };
  const Case cases[] = {
      {"Rewarded", true, true, Shown::Rewarded, "I"},
      {"Rewarded", true, true, Shown::RewardedInterstitial, "R"},
      {"Rewarded", true, true, Shown::None, "R"},
      {"Rewarded", false, true, Shown::RewardedInterstitial, "I"},
      {"RewardedInterstitial", true, true, Shown::None, "I"},
      {"RewardedInterstitial", true, true, Shown::RewardedInterstitial, "R"},
      {"RewardedInterstitial", true, false, Shown::Rewarded, "R"},
      {"RewardedInterstitial", false, false, Shown::Rewarded, ""},
  };
  AdController* c = Ready();
  ASSERT_TRUE(c);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.asked) + " R=" + std::to_string(k.rewarded) + " I=" +
                 std::to_string(k.interstitial) + " P=" + std::to_string(static_cast<int>(k.previous)));
    c->RequestRewarded();
    c->RequestRewardedInterstitial();
    ASSERT_TRUE(
        PumpUntil([&] { return c->fullScreen().rewardedAd && c->fullScreen().rewardedInterstitialAd; }));
    if (!k.rewarded) c->fullScreen().rewardedAd.reset();
    if (!k.interstitial) c->fullScreen().rewardedInterstitialAd.reset();
    AdState::Get().previousRewardedAdShown = k.previous;
    c->rewarded().RewardedAdTypeToShow = k.asked;
    const int before = grants;
    c->CheckWhichAdToShow();
    auto shown = OnScreen();
    if (std::string(k.expect).empty()) {
      EXPECT_FALSE(shown);
      EXPECT_EQ(AdState::Get().previousRewardedAdShown, Shown::None);
      continue;
    }
    ASSERT_TRUE(shown);
    const bool was_interstitial = shown->format() == services::AdFormat::RewardedInterstitial;
    EXPECT_EQ(was_interstitial, std::string(k.expect) == "I");
    EXPECT_EQ(c->rewarded().loadAllRewardedAds,
              (std::string(k.expect) == "I") != (std::string(k.asked) != "Rewarded"));
    c->rewarded().loadAllRewardedAds = false;
    // The shown event comes from the network's thread: wait for it, not for a number of frames.
    const Shown want = was_interstitial ? Shown::RewardedInterstitial : Shown::Rewarded;
    PumpUntil([&] { return AdState::Get().previousRewardedAdShown == want; });
    EXPECT_EQ(AdState::Get().previousRewardedAdShown, want);
    CloseShown(true);
    PumpUntil([&] { return grants > before; }, 5);
    EXPECT_EQ(grants, before + 1);
  }
}

TEST_F(FullScreenAds, NeitherFormatLoadedShowsTheNoAdDialogForTenGameSeconds) {
  AdController* c = Ready([](AdController& a) { a.showCrossPromotions = false; });
  ASSERT_TRUE(c);
  AdState::Get().previousRewardedAdShown = Shown::Rewarded;
  c->rewarded().RewardedAdTypeToShow = "Rewarded";
  c->CheckWhichAdToShow();
  EXPECT_EQ(AdState::Get().previousRewardedAdShown, Shown::None);
  EXPECT_FALSE(c->rewarded().showNoAdAvailable);
  Frames(20);  // the 0.25 s before the no-ad path
  EXPECT_TRUE(c->rewarded().showNoAdAvailable);
  EXPECT_TRUE(log.Contains("------ NO REWARDED AD AVAILABLE -------"));
  EXPECT_TRUE(log.Contains("Ad Not Available"));
  EXPECT_TRUE(engine.Find("/RewardedAdNotAvailable"));
  // Ten seconds of game time: standing still while the game does, at half speed twice as long.
  engine.SetTimeScale(0);
  Frames(60 * 12);
  EXPECT_TRUE(engine.Find("/RewardedAdNotAvailable"));
  engine.SetTimeScale(0.5f);
  Frames(60 * 19);
  EXPECT_TRUE(engine.Find("/RewardedAdNotAvailable"));
  Frames(60 * 1 + 5);
  EXPECT_FALSE(engine.Find("/RewardedAdNotAvailable"));
  engine.SetTimeScale(1);
  EXPECT_EQ(grants, 0);
  // Without any reachability the dialog says so instead.
  engine::platform::SetReachabilityOverride(engine::platform::NetworkReachability::NotReachable);
  c->ShowRewardedAd();
  EXPECT_TRUE(engine.Find("/InternetNotAvailable"));
}

TEST_F(FullScreenAds, ConfirmedOfferGoesThroughRewardedWhenRewardedInterstitialIsSwitchedOff) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->ShowAd(AdType::REWARDED_INTERSTITIAL);
  ASSERT_TRUE(Active(c->RewardConfirmationPanel));
  AdState::Get().showRewardedInterstitialAd = false;
  c->ShowRewardedAdWithOrWithoutConfirmatation(false);
  EXPECT_EQ(c->rewarded().RewardedAdTypeToShow, "Rewarded");
  EXPECT_TRUE(c->fullScreen().isRewardedAdBeingRequested);
  EXPECT_TRUE(Active(c->RewardAdsCounter));
  // The count-down ends, the rewarded ad shows; closed before its reward: nothing granted.
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING REWARDED AD ------"));
  EXPECT_FALSE(Active(c->RewardAdsCounter));
  CloseShown(false);
  EXPECT_EQ(grants, 0);
}

TEST_F(FullScreenAds, StaticEventsReachTheirSubscribersUntilRemoved) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  int loads = 0, fails = 0;
  const int a = AdController::AddEvent(AdController::AdEvent::staticAdLoadMethod, [&] { ++loads; });
  const int b = AdController::AddEvent(AdController::AdEvent::staticAdLoadFailedMethod, [&] { ++fails; });
  c->RequestStatic();
  ASSERT_TRUE(Loaded(c, AdType::STATIC));
  EXPECT_EQ(loads, 1);
  AdController::RemoveEvent(AdController::AdEvent::staticAdLoadMethod, a);
  c->ANDROID_Static = "";  // the gate stops the request; nothing is raised
  c->RequestStatic();
  c->ANDROID_Static = "sw-android-static";
  services::AdsNetworkConfig none;
  none.fill_rate = 0;
  none.load_failure_rate = 0;  // every failure is then "No fill", not now and then a network error
  none.latency_min_seconds = none.latency_max_seconds = 0;
  services::AdsNetwork::Reset(std::make_unique<services::AdsNetwork>(none));
  services::AdsNetwork::Instance().Initialize(nullptr);
  c->fullScreen().staticAd.reset();
  c->RequestStatic();
  ASSERT_TRUE(PumpUntilLog("(------  LOAD FAILED STATIC AD ------"));
  EXPECT_TRUE(log.Contains("STATIC ad failed to load an ad with error : No fill.", engine::LogLevel::Error));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(fails, 1);
  EXPECT_TRUE(c->fullScreen().isStaticAdLoaded);
  EXPECT_FALSE(c->fullScreen().isStaticAdBeingRequested);
  AdController::RemoveEvent(AdController::AdEvent::staticAdLoadFailedMethod, b);
}

TEST_F(FullScreenAds, FocusReturnShowsTheAppOpenAdBehindItsRemoteSwitch) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestAndLoadOpenAd();
  ASSERT_TRUE(Loaded(c, AdType::OPEN_AD));
  engine.SetFocus(false);
  // Regaining focus is what tries to show the ad, and losing it only prepares for that. No other
  // ad was shown before, so this first return is not skipped for that reason.
  engine.SetFocus(true);
  EXPECT_TRUE(log.Contains("=============== GAME UNPAUSED ==================="));
  EXPECT_FALSE(OnScreen()) << "\"AppOpen_Ad_Active\" is absent: off";
  Write("flags.json", R"({"AppOpen_Ad_Active": true})");
  RemoteFrom("flags.json");
  // A fetched value takes effect only once it is activated, so both steps are waited for before
  // focus returns again.
  auto task = services::RemoteConfig::Instance().FetchAsync(0);
  ASSERT_TRUE(PumpUntil([&] { return task->IsCompleted(); }));
  bool activated = false;
  services::RemoteConfig::Instance().ActivateAsync([&](bool) { activated = true; });
  ASSERT_TRUE(PumpUntil([&] { return activated; }));
  engine.SetFocus(false);
  engine.SetFocus(true);
  EXPECT_TRUE(log.Contains("Showing app open ad."));
  EXPECT_TRUE(OnScreen());
}

TEST_F(FullScreenAds, LoadingScreenEndsByShowingTheFormatLastAskedFor) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestInterstitial();
  ASSERT_TRUE(Loaded(c, AdType::INTERSTITIAL));
  c->fullScreen().cur_AdType = AdType::INTERSTITIAL;
  c->ShowAdsLoadingUI();
  ASSERT_TRUE(engine.Find("/AdController/AdsLoadingUI"));
  Frames(60 * 2);
  EXPECT_TRUE(log.Contains("------ Loading Complete For INTERSTITIAL AD -------"));
  EXPECT_TRUE(Active(c->AdsCounterPanel)) << "the interstitial's count-down";
  Frames(2);
  EXPECT_FALSE(engine.Find("/AdController/AdsLoadingUI"));
}

// The placements' ads keep their distance: after any full-screen ad opened, a placement's
// static or interstitial ad (or the promotion in its place) waits the controller's minimum of
// real time (the shipped 180 s); a rewarded ad the player asked for is not held back, and
// counts as the last ad.
TEST_F(FullScreenAds, PlacementsWaitTheMinimumIntervalAfterAnyFullScreenAd) {
  AdController* c = Ready([](AdController& a) { a.showCrossPromotions = true; });
  ASSERT_TRUE(c);
  ASSERT_EQ(c->minSecondsBetweenAds, 180);
  auto counter_shown = [&] {
    const bool shown = Active(c->AdsCounterPanel);
    if (c->AdsCounterPanel) c->AdsCounterPanel->SetActive(false);
    return shown;
  };
  c->RequestInterstitial();
  ASSERT_TRUE(Loaded(c, AdType::INTERSTITIAL));
  c->ShowAd(AdType::INTERSTITIAL);
  ASSERT_TRUE(counter_shown());
  c->ShowAdAfterTheCounter();
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING INTERSTITIAL AD ------"));
  CloseShown(false);
  ASSERT_TRUE(Loaded(c, AdType::INTERSTITIAL));  // the next one is ready at once

  // Pause after pause: nothing, not even a promotion, until the minimum has passed.
  for (AdType type : {AdType::INTERSTITIAL, AdType::STATIC}) {
    c->ShowAd(type);
    EXPECT_FALSE(counter_shown());
  }
  EXPECT_TRUE(promos.empty());
  EXPECT_TRUE(log.Contains("------ NO FULL-SCREEN AD: "));
  Frames(60 * 170);
  c->ShowAd(AdType::INTERSTITIAL);
  EXPECT_FALSE(counter_shown());
  Frames(60 * 11);
  c->ShowAd(AdType::INTERSTITIAL);
  EXPECT_TRUE(counter_shown());

  // A rewarded ad the player chose is shown at once, and the next placement waits after it.
  c->ShowAdAfterTheCounter();
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING INTERSTITIAL AD ------"));
  CloseShown(false);
  Frames(60 * 200);
  c->RequestRewarded();
  ASSERT_TRUE(Loaded(c, AdType::REWARDED));
  c->rewarded().RewardedAdTypeToShow = "Rewarded";
  c->CheckWhichAdToShow();
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING REWARDED AD ------"));
  CloseShown(true);
  c->ShowAd(AdType::INTERSTITIAL);
  EXPECT_FALSE(counter_shown());

  // With no minimum set, placements show back to back.
  c->minSecondsBetweenAds = 0;
  c->ShowAd(AdType::INTERSTITIAL);
  EXPECT_TRUE(counter_shown());
}

}  // namespace
