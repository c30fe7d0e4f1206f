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
  // These hooks are static and hold lambdas that capture the fixture or a test's locals, so they
  // must be cleared before those go out of scope.
  ~FullScreenAds() override {
    AdController::crossPromotionHook = nullptr;
    AdController::rewardFallback = nullptr;
    AdController::wallClock = nullptr;
  }
  // A controller past its start-up (without internet, so nothing was preloaded), then online:
  // every load from here on is the test's own.
  AdController* Ready(const std::function<void(AdController&)>& setup = nullptr) {
    Sites({});
    // The setup callback runs after remote configuration is switched off, so a test may override
    // that too.
    AdController* c = PlaceController([&](AdController& a) {
      a.useRemoteConfig = false;
      if (setup) setup(a);
    });
    // Callers must check for null before using the controller.
    if (!c) return nullptr;
    EXPECT_TRUE(PumpUntilLog("------ ADS INITIALIZING FAILED -------"));
    // Seven seconds at 60 frames each. Start-up requests that came later would upset the request
    // counts the tests compare.
    Frames(60 * 7);  // past the preloading schedule
    AdConstants::isInternetAvaialble = true;
    // The controller's own start-up failed for lack of internet, so the network is initialised
    // here by hand. Loads need that.
    services::AdsNetwork::Instance().Initialize(nullptr);
    AdController::crossPromotionHook = [this](bool rewarded) { promos.push_back(rewarded); };
    AdController::rewardFallback = [this] { ++grants; };
    return c;
  }
  // A running total for the network instance, so tests take it before a step and compare the
  // difference.
  int Requests() const { return services::AdsNetwork::Instance().load_requests(); }
  bool Loaded(AdController* c, AdType type) {
    // Looks at the controller's own slots, not at the network, so it turns true only once the
    // controller has taken the ad over. The default branch stands for the app-open ad.
    return PumpUntil([&] {
      switch (type) {
        case AdType::STATIC:
          return c->staticAd != nullptr;
        case AdType::INTERSTITIAL:
          return c->interstitialAd != nullptr;
        case AdType::REWARDED:
          return c->rewardedAd != nullptr;
        case AdType::REWARDED_INTERSTITIAL:
          return c->rewardedInterstitialAd != nullptr;
        default:
          return c->openAd != nullptr;
      }
    });
  }
  // An empty reference counts as inactive, so panels that do not exist need no check of their own.
  static bool Active(const engine::Ref<engine::SceneObject>& o) { return o && o->active_self(); }
  static std::shared_ptr<services::FullScreenAd> OnScreen() {
    return services::AdsNetwork::Instance().ShowingAd();
  }
  // Closes the ad on screen (earned or not) and lets its events and the decision run.
  void CloseShown(bool earned) {
    auto ad = OnScreen();
    ASSERT_TRUE(ad);
    ad->Close(earned);
    // The close events come from the network's thread and the controller acts on them in later
    // frames, so checking straight after Close would be too early.
    Settle(40);
  }
  // `frames` frames with a little wall time each, for the network's answers from its thread.
  void Settle(int frames) {
    // The condition counts its own calls, which makes PumpUntil run a fixed number of rounds
    // instead of waiting for an event.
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
  // Both display formats were asked for, so two calls are expected, neither of them for a rewarded
  // ad.
  EXPECT_EQ(promos, (std::vector<bool>{false, false}));
  c->RequestStatic();
  c->RequestInterstitial();
  EXPECT_EQ(Requests(), before) << "nothing display is requested while ads are removed";
  c->ShowAd(AdType::REWARDED);
  // No rewarded ad was loaded beforehand: ShowAd itself makes the one request, and the ad arrives
  // while the count-down runs.
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_EQ(c->RewardedAdTypeToShow, "Rewarded");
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
  // Switched off only after the static ad is loaded, so both turns of the loop start from the same
  // state.
  AdConstants::showInterstitialAd = false;
  for (AdType asked : {AdType::STATIC, AdType::INTERSTITIAL}) {
    SCOPED_TRACE(static_cast<int>(asked));
    AdController::adtypeToShow = "";
    // Set to a format that neither request should leave behind, so the check below cannot pass on
    // a leftover value.
    c->cur_AdType = AdType::OPEN_AD;
    c->ShowAd(asked);
    EXPECT_EQ(c->cur_AdType, AdType::STATIC);
    EXPECT_EQ(AdController::adtypeToShow, "Static");
    EXPECT_TRUE(Active(c->AdsCounterPanel));
    // Hidden again so that the next turn has to open the panel itself.
    c->AdsCounterPanel->SetActive(false);
  }
  // The count-down ends by showing the static ad; closing it asks for the next one.
  c->ShowAd(AdType::INTERSTITIAL);
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING STATIC AD ------"));
  EXPECT_FALSE(Active(c->AdsCounterPanel));
  // This mark is what later makes the app-open ad skip one focus return.
  EXPECT_TRUE(AdConstants::IsAdWasShowing.load());
  // Taken before the close, because closing is what triggers the next request.
  const int before = Requests();
  CloseShown(false);
  EXPECT_TRUE(log.Contains("(------ CLOSED STATIC AD ------"));
  EXPECT_EQ(Requests(), before + 1);
}

TEST_F(FullScreenAds, DisplayRequestWhileRewardedLoadsIsQueuedOnceAndIssuedAfterIt) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestRewarded();
  ASSERT_TRUE(c->isRewardedAdBeingRequested);
  // Taken after the rewarded request, so it counts only what the static requests add.
  const int before = Requests();
  c->RequestStatic();
  c->RequestStatic();
  // The second call finds the format already queued and adds nothing.
  EXPECT_EQ(c->methodstobeloaded, std::vector<AdType>{AdType::STATIC});
  EXPECT_EQ(Requests(), before);
  ASSERT_TRUE(Loaded(c, AdType::STATIC)) << "issued when the rewarded load finished";
  EXPECT_TRUE(c->rewardedAd);
  EXPECT_TRUE(c->methodstobeloaded.empty());
  EXPECT_EQ(Requests(), before + 1);
  // The request line must come after the rewarded load has finished, which shows the request
  // waited in the queue and was not sent at once.
  EXPECT_LT(log.Find("(------ REWARDED AD LOADED ------"), log.Find("------ REQUESTING STATIC AD -------"));
}

// The reverse of the test above: a queued display request is issued after a rewarded load, but a
// rewarded request queued behind a display load is discarded.
TEST_F(FullScreenAds, RewardedRequestQueuedWhileInterstitialLoadsIsDroppedWhenItFinishes) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestInterstitial();
  const int before = Requests();
  c->RequestRewarded();
  EXPECT_EQ(c->methodstobeloaded, std::vector<AdType>{AdType::REWARDED});
  ASSERT_TRUE(Loaded(c, AdType::INTERSTITIAL));
  // Gives a request that should not happen time to show up before the count is compared.
  Settle(10);
  EXPECT_TRUE(c->methodstobeloaded.empty());
  EXPECT_EQ(Requests(), before) << "the dropped rewarded request is not made";
  EXPECT_FALSE(c->rewardedAd);
}

TEST_F(FullScreenAds, StartUpChainingPassesFailedGatesOnAndARewardedLoadRunsStaticThenInterstitial) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  // Puts the controller back into its start-up phase, in which each finished load starts the next
  // format.
  c->isFirstAdsFlowdone = false;
  // Set to false so that the check below shows the chain itself turned it on.
  c->canShowAds = false;
  c->RequestRewarded();
  ASSERT_TRUE(PumpUntil([&] { return c->interstitialAd != nullptr; }));
  const int r = log.Find("(------ REWARDED AD LOADED ------");
  // Each search starts at the previous hit, so finding all three lines also proves their order:
  // rewarded loaded, static requested, interstitial requested.
  const int s = log.Find("------ REQUESTING STATIC AD -------", r);
  EXPECT_GE(s, 0);
  EXPECT_GE(log.Find("------ REQUESTING INTERSITIAL AD -------", s), 0);
  EXPECT_TRUE(c->canShowAds);
  // A rewarded-interstitial request whose gate fails ends the chaining by itself.
  c->isFirstAdsFlowdone = false;
  // With this switch off the request stops at its gate, and that alone must mark the start-up
  // phase as done.
  AdConstants::showRewardedInterstitialAd = false;
  c->RequestRewardedInterstitial();
  EXPECT_TRUE(c->isFirstAdsFlowdone);
}

TEST_F(FullScreenAds, AppOpenAdExpiresAfterFourHoursAndSkipsTheFirstReturnAfterAnotherAd) {
  double now = 1'000'000;
  // The clock reads the local by reference, so changing now moves the controller's time without
  // waiting.
  AdController::wallClock = [&] { return now; };
  AdController* c = Ready();
  ASSERT_TRUE(c);
  c->RequestAndLoadOpenAd();
  ASSERT_TRUE(Loaded(c, AdType::OPEN_AD));
  // 1,000,000 plus 14,400 seconds gives 1,014,400.
  EXPECT_EQ(c->_expireTime, now + 4 * 3600.0);

  // An interstitial shown and closed: the next focus return only clears the mark.
  c->RequestInterstitial();
  ASSERT_TRUE(Loaded(c, AdType::INTERSTITIAL));
  c->ShowAd(AdType::INTERSTITIAL);
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING INTERSTITIAL AD ------"));
  CloseShown(false);
  // The mark left by the interstitial uses up this call: no ad appears and the mark is cleared, so
  // the call after it can show one.
  c->ShowAd(AdType::OPEN_AD);
  EXPECT_FALSE(OnScreen());
  EXPECT_FALSE(AdConstants::IsAdWasShowing.load());
  c->ShowAd(AdType::OPEN_AD);
  EXPECT_TRUE(log.Contains("Showing app open ad."));
  ASSERT_TRUE(OnScreen());
  CloseShown(false);
  EXPECT_TRUE(log.Contains("------ CLOSED OPEN AD -------"));
  EXPECT_FALSE(c->isOpenAdBeingRequested);

  // The reloaded ad, four hours and a second later: not shown, and guarded from then on.
  ASSERT_TRUE(PumpUntil([&] { return c->openAd && c->openAd->CanShowAd(); }));
  // This gives 1,014,401, one second past the expiry.
  now += 4 * 3600.0 + 1;
  // The log already holds the line from the first showing, which would spoil the check at the end.
  log.Clear();
  c->ShowAdIfAvailable();
  EXPECT_TRUE(log.Contains("App open ad is not ready yet.", engine::LogLevel::Error));
  EXPECT_FALSE(OnScreen());
  // The flag stays set after the refusal, so the next ShowAd is stopped at the gate.
  EXPECT_TRUE(c->isOpenAdBeingRequested);
  c->ShowAd(AdType::OPEN_AD);
  EXPECT_FALSE(log.Contains("Showing app open ad."));
}

TEST_F(FullScreenAds, PauseAlternatesStaticAndInterstitialBeginningWithStatic) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  AdConstants::currentState = AdConstants::States::OnPause;
  std::vector<AdType> seen;
  for (int i = 0; i < 4; ++i) {
    c->ChangeState();
    // cur_AdType records the choice as soon as it is made, so no ad has to be loaded or shown for
    // this test.
    seen.push_back(c->cur_AdType);
  }
  EXPECT_EQ(seen, (std::vector<AdType>{AdType::STATIC, AdType::INTERSTITIAL, AdType::STATIC,
                                       AdType::INTERSTITIAL}));
  // Four pauses end at 5, which fits a count that starts at 1 and grows by one each time: 1 and 3
  // give static, 2 and 4 interstitial.
  EXPECT_EQ(c->staticAdCount, 5);
}

TEST_F(FullScreenAds, RewardedFormatChoiceFollowsWhatIsLoadedAndWhatWasShownLast) {
  struct Case {
    const char* asked;
    bool rewarded, interstitial;
    Shown previous;
    const char* expect;  // "R", "I" or "" (nothing shown)
  };
  // With both loaded, the format asked for is shown unless it was also the last one shown, in
  // which case the other takes its turn. With only one loaded, that one is shown whatever came
  // last. With neither, nothing is shown.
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
    // Both are requested on each turn, because the previous turn showed or dropped at least one of
    // them.
    c->RequestRewarded();
    c->RequestRewardedInterstitial();
    ASSERT_TRUE(PumpUntil([&] { return c->rewardedAd && c->rewardedInterstitialAd; }));
    // Emptying a slot stands for a format that did not load. Waiting for both first keeps a late
    // answer from filling it again.
    if (!k.rewarded) c->rewardedAd.reset();
    if (!k.interstitial) c->rewardedInterstitialAd.reset();
    AdConstants::previousRewardedAdShown = k.previous;
    c->RewardedAdTypeToShow = k.asked;
    const int before = grants;
    c->CheckWhichAdToShow();
    auto shown = OnScreen();
    if (std::string(k.expect).empty()) {
      EXPECT_FALSE(shown);
      // Finding nothing also forgets the last format shown, so the next choice starts fresh.
      EXPECT_EQ(AdConstants::previousRewardedAdShown, Shown::None);
      continue;
    }
    ASSERT_TRUE(shown);
    const bool was_interstitial = shown->format() == services::AdFormat::RewardedInterstitial;
    EXPECT_EQ(was_interstitial, std::string(k.expect) == "I");
    // The flag is set exactly when the format shown is not the one asked for. Asked for Rewarded
    // and shown the interstitial kind: true != false, so true. Asked for and shown Rewarded: false
    // != false, so false.
    EXPECT_EQ(c->loadAllRewardedAds, (std::string(k.expect) == "I") != (std::string(k.asked) != "Rewarded"));
    // Cleared by hand so that it cannot carry over into the next case's check.
    c->loadAllRewardedAds = false;
    // The shown event comes from the network's thread: wait for it, not for a number of frames.
    const Shown want = was_interstitial ? Shown::RewardedInterstitial : Shown::Rewarded;
    PumpUntil([&] { return AdConstants::previousRewardedAdShown == want; });
    EXPECT_EQ(AdConstants::previousRewardedAdShown, want);
    CloseShown(true);
    // The reward may be granted later than the frames CloseShown runs, so it gets its own wait.
    PumpUntil([&] { return grants > before; }, 5);
    EXPECT_EQ(grants, before + 1);
  }
}

TEST_F(FullScreenAds, NeitherFormatLoadedShowsTheNoAdDialogForTenSeconds) {
  AdController* c = Ready([](AdController& a) { a.showCrossPromotions = false; });
  ASSERT_TRUE(c);
  // Any value but None would do: it makes the reset below visible.
  AdConstants::previousRewardedAdShown = Shown::Rewarded;
  c->RewardedAdTypeToShow = "Rewarded";
  c->CheckWhichAdToShow();
  EXPECT_EQ(AdConstants::previousRewardedAdShown, Shown::None);
  EXPECT_FALSE(c->showNoAdAvailable);
  // 20 frames are about 0.33 s, just past the delay.
  Frames(20);  // the 0.25 s before the no-ad path
  EXPECT_TRUE(c->showNoAdAvailable);
  EXPECT_TRUE(log.Contains("------ NO REWARDED AD AVAILABLE -------"));
  EXPECT_TRUE(log.Contains("Ad Not Available"));
  EXPECT_TRUE(engine.Find("/RewardedAdNotAvailable"));
  // 605 frames, slightly more than the dialog's ten seconds.
  Frames(60 * 10 + 5);
  EXPECT_FALSE(engine.Find("/RewardedAdNotAvailable"));
  // The fallback hook is set, yet a missing ad must not pay out a reward.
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
  // Switched off between the offer and its confirmation, so the choice must be made again when the
  // player confirms.
  AdConstants::showRewardedInterstitialAd = false;
  c->ShowRewardedAdWithOrWithoutConfirmatation(false);
  EXPECT_EQ(c->RewardedAdTypeToShow, "Rewarded");
  EXPECT_TRUE(c->isRewardedAdBeingRequested);
  EXPECT_TRUE(Active(c->RewardAdsCounter));
  // The count-down ends, the rewarded ad shows; closed before its reward: nothing granted.
  ASSERT_TRUE(PumpUntilLog("(------ SHOWING REWARDED AD ------"));
  EXPECT_FALSE(Active(c->RewardAdsCounter));
  // Closed as not earned: the ad was shown, but showing alone grants nothing.
  CloseShown(false);
  EXPECT_EQ(grants, 0);
}

TEST_F(FullScreenAds, StaticEventsReachTheirSubscribersUntilRemoved) {
  AdController* c = Ready();
  ASSERT_TRUE(c);
  int loads = 0, fails = 0;
  // AddEvent returns an id, and removing a handler takes both the event and that id. The handlers
  // capture locals of this test and the events are static, so they must not stay subscribed after
  // it.
  const int a = AdController::AddEvent(AdController::AdEvent::staticAdLoadMethod, [&] { ++loads; });
  const int b = AdController::AddEvent(AdController::AdEvent::staticAdLoadFailedMethod, [&] { ++fails; });
  c->RequestStatic();
  ASSERT_TRUE(Loaded(c, AdType::STATIC));
  EXPECT_EQ(loads, 1);
  AdController::RemoveEvent(AdController::AdEvent::staticAdLoadMethod, a);
  // An empty unit id counts as not configured, so the request ends before it reaches the network.
  c->ANDROID_Static = "";  // the gate stops the request; nothing is raised
  c->RequestStatic();
  c->ANDROID_Static = "sw-android-static";
  services::AdsNetworkConfig none;
  // With a fill rate of 0 no load can succeed.
  none.fill_rate = 0;
  none.load_failure_rate = 0;  // every failure is then "No fill", not now and then a network error
  none.latency_min_seconds = none.latency_max_seconds = 0;
  // Replaces the whole network instance, so the new one has to be initialised before it accepts
  // loads.
  services::AdsNetwork::Reset(std::make_unique<services::AdsNetwork>(none));
  services::AdsNetwork::Instance().Initialize(nullptr);
  c->staticAd.reset();
  c->RequestStatic();
  ASSERT_TRUE(PumpUntilLog("(------  LOAD FAILED STATIC AD ------"));
  EXPECT_TRUE(log.Contains("STATIC ad failed to load an ad with error : No fill.", engine::LogLevel::Error));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(fails, 1);
  // True after a failed load as well, so it does not mean that an ad is at hand. The staticAd slot
  // tells that.
  EXPECT_TRUE(c->isStaticAdLoaded);
  EXPECT_FALSE(c->isStaticAdBeingRequested);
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
  // Set directly instead of through ShowAd, because the loading screen reads it when it ends to
  // decide which format to show.
  c->cur_AdType = AdType::INTERSTITIAL;
  c->ShowAdsLoadingUI();
  ASSERT_TRUE(engine.Find("/AdController/AdsLoadingUI"));
  // Two seconds of frames are enough for the loading screen to finish and hand over to the
  // count-down.
  Frames(60 * 2);
  EXPECT_TRUE(log.Contains("------ Loading Complete For INTERSTITIAL AD -------"));
  EXPECT_TRUE(Active(c->AdsCounterPanel)) << "the interstitial's count-down";
  // The loading screen's object goes slightly after the hand-over, so it is looked up only after
  // two more frames.
  Frames(2);
  EXPECT_FALSE(engine.Find("/AdController/AdsLoadingUI"));
}

}  // namespace
