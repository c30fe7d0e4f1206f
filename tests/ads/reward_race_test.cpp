// A thousand rewarded views with random close timing, reward callbacks before or after the
// close (and after the decision), and callbacks on the network's thread or the main thread:
// exactly one reward per earned view and none otherwise. Run under ThreadSanitizer too (the
// tsan preset), where a flag shared with the network's thread without care is reported.
#include <random>

#include "tests/ads/ads_fixture.h"

namespace {

class RewardRace : public AdsFixture {
 protected:
  ~RewardRace() override { AdState::Get().rewardFallback = nullptr; }

  // One frame with a little wall time, so the network's thread gets its turn.
  void Frame() {
    engine.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(60));
  }
  bool Until(const std::function<bool()>& done, int max_frames = 20000) {
    for (int i = 0; i < max_frames; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
};

TEST_F(RewardRace, AThousandViewsGrantExactlyOneRewardPerEarnedView) {
  Sites({});
  AdController* c = PlaceController([](AdController& a) {
    a.useRemoteConfig = false;
    a.showLogs = false;
    a.delayForGaveReward = 0.05f;  // three frames: late reward callbacks are common below
    a.ANDROID_Rewarded_Interstitial = "";
  });
  ASSERT_TRUE(c);
  ASSERT_TRUE(PumpUntil([&] {
    return c->fullScreen().canShowAds && c->fullScreen().isFirstAdsFlowdone;
  }));  // start-up, offline
  Frames(60 * 7);
  AdState::Get().isInternetAvaialble = true;
  // The controller's own panel is a designer's count-down; here the choice comes at once.
  c->RewardAdsCounter = nullptr;
  int grants = 0;
  AdState::Get().rewardFallback = [&] { ++grants; };

  std::mt19937 random(20261223);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
  constexpr int kBlocks = 10, kViews = 100;
  int earned = 0, views = 0;
  for (int block = 0; block < kBlocks; ++block) {
    // Which callbacks come from the network's thread, new for each block of views.
    services::AdsNetworkConfig config;
    config.seed = 100 + block;
    config.fill_rate = 1;
    config.load_failure_rate = 0;
    config.latency_min_seconds = config.latency_max_seconds = 0;
    config.reward_latency_min_seconds = 0;
    config.reward_latency_max_seconds = 0.03;
    for (bool& worker : config.worker_thread) worker = chance(0.5);
    services::AdsNetwork::Reset(std::make_unique<services::AdsNetwork>(config));
    services::AdsNetwork::Instance().Initialize(nullptr);
    SCOPED_TRACE("block " + std::to_string(block));
    for (int v = 0; v < kViews; ++v, ++views) {
      c->RequestRewarded();
      ASSERT_TRUE(
          Until([&] { return c->fullScreen().rewardedAd && c->fullScreen().rewardedAd->CanShowAd(); }));
      c->rewarded().RewardedAdTypeToShow = "Rewarded";
      c->CheckWhichAdToShow();
      auto ad = services::AdsNetwork::Instance().ShowingAd();
      ASSERT_TRUE(ad);
      for (int f = std::uniform_int_distribution<int>(0, 3)(random); f > 0; --f) Frame();
      const bool earn = chance(0.6);
      earned += earn;
      ad->Close(earn);
      // On to the next view once the decision has had its delay; late rewards overlap it.
      for (int f = 0; f < 6; ++f) Frame();
      ASSERT_LE(grants, earned) << "view " << views;
    }
    // Every reward still on its way arrives, and nothing more.
    EXPECT_TRUE(Until([&] { return grants >= earned; })) << grants << " of " << earned;
    for (int f = 0; f < 40; ++f) Frame();
    ASSERT_EQ(grants, earned);
  }
  EXPECT_EQ(views, kBlocks * kViews);
  EXPECT_GT(earned, 0);
  EXPECT_LT(earned, views);
}

}  // namespace
