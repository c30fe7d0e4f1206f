// The ads network stand-in: seeded answers, initialisation, loads, ad events and the threads
// the callbacks come from.
#include "services/ads_network.h"

#include <atomic>
#include <thread>

#include "engine/platform/service_clock.h"
#include "tests/services/services_fixture.h"

namespace {

using services::AdFormat;
using services::AdsNetwork;
using services::AdsNetworkConfig;
using services::FullScreenAd;

// Builds the settings that most tests here run on: only the fill rate and the seed vary, and load
// failures are off, so a load can go unfilled only through the fill rate. The tests start a
// network from these settings, initialise it, make requests and wait in PumpUntil for the
// callbacks. Latencies of at most 10 ms keep those waits short. Paid, closed and reward callbacks
// come from the network's own thread, so what they write must be atomic, while the other callbacks
// run on the test's thread and may set plain variables.
AdsNetworkConfig Config(double fill, uint32_t seed) {
  std::string error;
  AdsNetworkConfig c =
      AdsNetworkConfig::FromJson({{"seed", seed},
                                  {"fill_rate", fill},
                                  {"latency_seconds", {0, 0.01}},
                                  {"load_failure_rate", 0},
                                  {"revenue_micros", {{"rewarded", 12000}}},
                                  {"currency", "EUR"},
                                  {"precision", 3},
                                  {"worker_thread_callbacks", {"paid", "closed", "reward"}},
                                  {"adapters",
                                   {{{"name", "A"}, {"class", "Test.AAdapter"}, {"ready", true}},
                                    {{"name", "B"}, {"class", "Test.BAdapter"}, {"ready", false}}}}},
                                 &error);
  // A rejected field would silently keep its default and the tests would run on other settings, so
  // a bad field is reported here. EXPECT is used because ASSERT cannot return from a function that
  // has a value to return.
  EXPECT_EQ(error, "");
  return c;
}

class AdsNetworkTest : public ServicesFixture {
 protected:
  // Loads `n` ads and returns which filled, in request order.
  std::vector<bool> Fills(AdsNetwork& network, int n) {
    // -1 marks a request not answered yet, 0 one without an ad and 1 a filled one. Random
    // latencies can bring answers back out of order, so each callback writes to the slot of its
    // own request.
    std::vector<int> answers(n, -1);
    for (int i = 0; i < n; ++i)
      network.Load(AdFormat::Interstitial, "unit",
                   [&answers, i](std::shared_ptr<FullScreenAd> ad, const services::AdError*) {
                     answers[i] = ad ? 1 : 0;
                   });
    // The callbacks hold a reference to the local `answers`, so the wait for the last -1 to go has
    // to come before the return.
    EXPECT_TRUE(PumpUntil([&] { return std::count(answers.begin(), answers.end(), -1) == 0; }));
    return std::vector<bool>(answers.begin(), answers.end());
  }
  // Loads are refused until this has completed. The ASSERT ends only this helper, not the test
  // that called it.
  void Init(AdsNetwork& network) {
    bool done = false;
    network.Initialize([&](const std::map<std::string, services::AdapterStatus>&) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
  }
};

TEST_F(AdsNetworkTest, TheSameSeedGivesTheSameAnswersAndTheFillRateHolds) {
  AdsNetwork a(Config(0.5, 42)), b(Config(0.5, 42));
  Init(a);
  Init(b);
  // Both networks get the same 40 requests in the same order, so equal seeds must give equal
  // lists, not just equal totals.
  const std::vector<bool> fa = Fills(a, 40), fb = Fills(b, 40);
  EXPECT_EQ(fa, fb);
  const long filled = std::count(fa.begin(), fa.end(), true);
  // Half of 40 is 20, and 9 to 31 pass. That catches a fill rate that is ignored (0 or 40 filled)
  // without tying the test to the exact count for seed 42.
  EXPECT_GT(filled, 8);
  EXPECT_LT(filled, 32);
}

TEST_F(AdsNetworkTest, InitialisationReportsEveryAdapterAndLoadsNeedIt) {
  // With a fill rate of 1, an error cannot come from a missing fill.
  AdsNetwork network(Config(1, 3));
  std::string error;
  // Made before Initialize on purpose: the refusal must still arrive through the callback, with a
  // message.
  network.Load(
      AdFormat::Interstitial, "unit",
      [&](std::shared_ptr<FullScreenAd>, const services::AdError* e) { error = e ? e->message : ""; });
  ASSERT_TRUE(PumpUntil([&] { return !error.empty(); }));
  EXPECT_NE(error.find("not initialised"), std::string::npos);

  std::map<std::string, services::AdapterStatus> status;
  network.Initialize([&](const std::map<std::string, services::AdapterStatus>& s) { status = s; });
  ASSERT_TRUE(PumpUntil([&] { return !status.empty(); }));
  EXPECT_TRUE(status.at("A").ready);
  // An adapter that is not ready is still listed, with its state, rather than left out.
  EXPECT_FALSE(status.at("B").ready);
  // Without the clear, the old message would end the next wait at once. The "none" below does the
  // opposite job: a load that wrongly succeeds ends the wait and fails on the text instead of
  // timing out.
  error.clear();
  network.Load(AdFormat::Rewarded, "", [&](std::shared_ptr<FullScreenAd>, const services::AdError* e) {
    error = e ? e->message : "none";
  });
  ASSERT_TRUE(PumpUntil([&] { return !error.empty(); }));
  EXPECT_NE(error.find("empty"), std::string::npos);
}

TEST_F(AdsNetworkTest, AShownRewardedAdReportsItsEventsFromTheConfiguredThreads) {
  AdsNetwork network(Config(1, 5));
  Init(network);
  std::shared_ptr<FullScreenAd> ad;
  network.Load(AdFormat::Rewarded, "unit-r",
               [&](std::shared_ptr<FullScreenAd> a, const services::AdError*) { ad = a; });
  ASSERT_TRUE(PumpUntil([&] { return ad != nullptr; }));
  // Both configured adapters have a class starting with "Test.", so the check holds whichever one
  // served the ad.
  EXPECT_NE(ad->GetResponseInfo().mediation_adapter_class_name.find("Test."), std::string::npos);
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> opened{0}, impressions{0}, closed{0}, rewarded{0};
  // Each flag starts at the opposite of what is expected, so a callback that never ran cannot pass
  // for one on the right thread.
  std::atomic<bool> paid_on_main{true}, closed_on_main{true}, opened_on_main{false};
  std::atomic<int64_t> paid{0};
  ad->OnAdFullScreenContentOpened = [&] {
    // The thread is noted before the counter goes up. The wait below watches the counter, so the
    // flag is already settled when it is read. The closed handler keeps the same order.
    opened_on_main = std::this_thread::get_id() == main;
    ++opened;
  };
  ad->OnAdImpressionRecorded = [&] { ++impressions; };
  ad->OnAdPaid = [&](const services::AdValue& v) {
    paid_on_main = std::this_thread::get_id() == main;
    EXPECT_EQ(v.currency_code, "EUR");
    EXPECT_EQ(v.precision, 3);
    // Stored last, because a non-zero `paid` is what ends the wait.
    paid = v.value_micros;
  };
  ad->OnAdFullScreenContentClosed = [&] {
    closed_on_main = std::this_thread::get_id() == main;
    ++closed;
  };
  ASSERT_TRUE(ad->CanShowAd());
  ad->Show([&](const std::string&, double) { ++rewarded; });
  // Show uses the ad up at once, before its events have been waited for, and the network names it
  // as the showing ad until it is closed.
  EXPECT_FALSE(ad->CanShowAd());
  EXPECT_EQ(network.ShowingAd(), ad);
  ASSERT_TRUE(PumpUntil([&] { return opened == 1 && paid != 0; }));
  EXPECT_EQ(impressions, 1);
  // The rewarded revenue from Config: 12000 micros, or 0.012 EUR.
  EXPECT_EQ(paid, 12000);
  EXPECT_TRUE(opened_on_main);
  EXPECT_FALSE(paid_on_main);
  ad->Close(true);
  ad->Close(true);  // once only
  ASSERT_TRUE(PumpUntil([&] { return closed == 1 && rewarded == 1; }));
  EXPECT_FALSE(closed_on_main);
  EXPECT_EQ(network.ShowingAd(), nullptr);

  // Showing it again fails through its event.
  std::atomic<int> failed{0};
  ad->OnAdFullScreenContentFailed = [&](const services::AdError&) { ++failed; };
  ad->Show();
  ASSERT_TRUE(PumpUntil([&] { return failed == 1; }));
}

TEST_F(AdsNetworkTest, BannerViewsLoadOnceAndPayOnTheirFirstShow) {
  AdsNetwork network(Config(1, 9));
  Init(network);
  auto view =
      network.LoadBanner("unit-b", services::AdSize::Banner(), services::BannerView::Position::Bottom);
  // The handlers can be attached after LoadBanner because banner events run on this thread, which
  // does not deliver them before the first PumpUntil.
  std::atomic<int> loaded{0}, failed{0}, impressions{0};
  view->OnBannerAdLoaded = [&] { ++loaded; };
  view->OnBannerAdLoadFailed = [&](const services::AdError&) { ++failed; };
  view->OnAdImpressionRecorded = [&] { ++impressions; };
  view->Show();  // not loaded yet: nothing
  EXPECT_FALSE(view->visible());
  ASSERT_TRUE(PumpUntil([&] { return loaded == 1; }));
  view->Show();
  view->Hide();
  view->Show();
  EXPECT_TRUE(view->visible());
  ASSERT_TRUE(PumpUntil([&] { return impressions == 1; }));
  // The condition is never true, so this just keeps pumping for 50 ms, five times the longest
  // latency, giving a second impression time to show up.
  PumpUntil([] { return false; }, 0.05);
  EXPECT_EQ(impressions, 1);
  // Also the starting point for the next wait, which uses the same counter and needs it to reach
  // exactly 1.
  EXPECT_EQ(failed, 0);

  auto empty = network.LoadBanner("", services::AdSize::Banner(), services::BannerView::Position::Top);
  empty->OnBannerAdLoadFailed = [&](const services::AdError&) { ++failed; };
  ASSERT_TRUE(PumpUntil([&] { return failed == 1; }));
  EXPECT_FALSE(empty->loaded());
}

TEST_F(AdsNetworkTest, ConsentAndRequestConfigurationAreKept) {
  AdsNetwork network(Config(1, 1));
  // An adapter without a stored answer gives an empty result, which differs from a stored refusal,
  // as checked below.
  EXPECT_FALSE(network.AdapterConsentOf("A"));
  network.SetAdapterConsent("A", {false, "v1.0.0", {{"gdpr", "1"}}});
  EXPECT_EQ(network.AdapterConsentOf("A")->version, "v1.0.0");
  EXPECT_FALSE(network.AdapterConsentOf("A")->consent);
  services::RequestConfiguration r;
  r.test_device_ids = {"SIMULATOR", "X"};
  network.SetRequestConfiguration(r);
  EXPECT_EQ(network.request_configuration().test_device_ids.size(), 2u);
  std::string error;
  AdsNetworkConfig::FromJson({{"fill_rate", "lots"}}, &error);
  EXPECT_NE(error.find("fill_rate"), std::string::npos);
}

// Every number of ads_network.json is checked against its field: out of range, a fraction for a
// whole number or the wrong type is named in the one logged line and keeps its default.
TEST_F(AdsNetworkTest, NumbersOutsideTheirFieldKeepTheirDefaultsAndAreNamed) {
  const AdsNetworkConfig defaults;
  struct Case {
    const char* json;
    const char* named;
  };
  // Several values would look valid if narrowed before the range check: 4294967296 becomes 0 in 32
  // unsigned bits, and 9223372036854775807 becomes -1 in 32 signed bits. 1e300 fits no integer
  // type at all.
  const Case cases[] = {
      {R"({"seed": 4294967296})", "\"seed\" is 4294967296; it must be a whole number from 0 to 4294967295"},
      {R"({"seed": -1})", "\"seed\" is -1"},
      {R"({"seed": 1e300})", "\"seed\" is 1e+300"},
      {R"({"precision": 9223372036854775807})", "\"precision\" is 9223372036854775807"},
      {R"({"precision": 2.5})", "\"precision\" is 2.5"},
      {R"({"fill_rate": 1e300})", "\"fill_rate\" is 1e+300; it must be a number from 0 to 1"},
      {R"({"load_failure_rate": -0.5})", "\"load_failure_rate\" is -0.5"},
      {R"({"show_failure_rate": 2})", "\"show_failure_rate\" is 2"},
      {R"({"latency_seconds": [0, 1e300]})",
       "\"latency_seconds\"[1] is 1e+300; it must be a number from 0 to 600"},
      {R"({"latency_seconds": [-1, 1]})", "\"latency_seconds\"[0] is -1"},
      {R"({"latency_seconds": [1]})", "\"latency_seconds\" must be a list of two numbers"},
      {R"({"reward_latency_seconds": [0, 61]})", "\"reward_latency_seconds\"[1] is 61"},
      {R"({"revenue_micros": {"rewarded": 18446744073709551615}})",
       "\"revenue_micros\".\"rewarded\" is 18446744073709551615"},
      {R"({"revenue_micros": {"banner": -3}})", "\"revenue_micros\".\"banner\" is -3"},
      {R"({"revenue_micros": {"app_open": 1e300}})", "\"revenue_micros\".\"app_open\" is 1e+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    const AdsNetworkConfig read = AdsNetworkConfig::FromJson(nlohmann::json::parse(c.json), &error);
    // Position 0 means the message begins with this field, so no other complaint comes before it.
    EXPECT_EQ(error.find(c.named), 0u) << error;
    // Every field is compared, not just the bad one: a rejected value must not disturb its
    // neighbours.
    EXPECT_EQ(read.seed, defaults.seed);
    EXPECT_EQ(read.precision, defaults.precision);
    EXPECT_EQ(read.fill_rate, defaults.fill_rate);
    EXPECT_EQ(read.load_failure_rate, defaults.load_failure_rate);
    EXPECT_EQ(read.show_failure_rate, defaults.show_failure_rate);
    EXPECT_EQ(read.latency_min_seconds, defaults.latency_min_seconds);
    EXPECT_EQ(read.latency_max_seconds, defaults.latency_max_seconds);
    EXPECT_EQ(read.reward_latency_max_seconds, defaults.reward_latency_max_seconds);
    EXPECT_TRUE(read.revenue_micros.empty());
    // Through the file: one error line naming the file and the field.
    Write("ads_network.json", c.json);
    AdsNetworkConfig::Load();
    // The log builds up over the loop, and a count of 1 still works because each case has its own
    // text.
    EXPECT_EQ(log.Count(std::string("ads_network.json: ") + c.named), 1);
  }
  // Several at once: each is named in the one line.
  Write("ads_network.json", R"({"seed": -1, "precision": 4, "fill_rate": 0.5})");
  const AdsNetworkConfig loaded = AdsNetworkConfig::Load();
  // Rejection is per field: the valid fill rate is kept beside two refused numbers.
  EXPECT_EQ(loaded.fill_rate, 0.5);
  EXPECT_TRUE(
      log.Contains("\"seed\" is -1; it must be a whole number from 0 to 4294967295; \"precision\" is 4"));
  // The largest values inside each range are kept.
  std::string error;
  // The latency pair is given backwards, and [600, 0] must come out as minimum 0 and maximum 600.
  const AdsNetworkConfig edge = AdsNetworkConfig::FromJson(
      nlohmann::json::parse(R"({"seed": 4294967295, "precision": 3, "latency_seconds": [600, 0],
                              "revenue_micros": {"rewarded": 1000000000000}})"),
      &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(edge.seed, UINT32_MAX);
  EXPECT_EQ(edge.latency_min_seconds, 0);
  EXPECT_EQ(edge.latency_max_seconds, 600);
  EXPECT_EQ(edge.revenue_micros.at(AdFormat::Rewarded), 1'000'000'000'000);
}

// On the program's clock (a headless run) the network's latencies count the program's time:
// answers never come early however long real time passes, always come once the program's time
// has passed, and callbacks configured for the network's thread have run on it by then.
TEST_F(AdsNetworkTest, OnTheProgramsClockAnswersComeWhenTheProgramsTimeHasPassed) {
  engine::platform::FollowProgramClock(100.0);
  std::string error;
  AdsNetworkConfig config = AdsNetworkConfig::FromJson(
      nlohmann::json::parse(
          R"({"seed": 7, "fill_rate": 1, "load_failure_rate": 0, "latency_seconds": [0.5, 0.5],
                              "worker_thread_callbacks": ["init", "load"], "adapters": [{"name": "A"}]})"),
      &error);
  ASSERT_EQ(error, "");
  {
    // The inner block destroys the network while the program's clock is still being followed.
    AdsNetwork network(config);
    std::atomic<bool> initialised{false};
    std::thread::id init_thread;
    network.Initialize([&](const std::map<std::string, services::AdapterStatus>&) {
      // Written before the atomic flag, so once `initialised` reads true the plain thread id can
      // be read without a race.
      init_thread = std::this_thread::get_id();
      initialised = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // more than the latency, in real time
    // Rules out an answer that is merely waiting in the dispatcher's queue.
    engine::platform::Dispatcher().RunPending();
    EXPECT_FALSE(initialised);
    engine::platform::AdvanceServiceClock(100.49);
    EXPECT_FALSE(initialised);
    // Started at 100.0 with a fixed latency of 0.5, the answer is due at exactly 100.5. Advancing
    // the clock returns only after due callbacks have run, so no PumpUntil is needed.
    engine::platform::AdvanceServiceClock(100.5);
    EXPECT_TRUE(initialised);  // already run, on the network's own thread
    EXPECT_NE(init_thread, std::this_thread::get_id());

    // Two loads made at different program times answer in the order they are due.
    std::vector<int> answered;
    network.Load(AdFormat::Interstitial, "a",
                 [&](std::shared_ptr<FullScreenAd>, const services::AdError*) { answered.push_back(1); });
    // The first load, made at 100.5, is due at 101.0. The second, made at 100.75, is due at
    // 101.25, so the advance to 101.0 brings only the first.
    engine::platform::AdvanceServiceClock(100.75);
    network.Load(AdFormat::Interstitial, "b",
                 [&](std::shared_ptr<FullScreenAd>, const services::AdError*) { answered.push_back(2); });
    engine::platform::AdvanceServiceClock(101.0);
    EXPECT_EQ(answered, (std::vector<int>{1}));
    engine::platform::AdvanceServiceClock(101.25);
    EXPECT_EQ(answered, (std::vector<int>{1, 2}));
  }
  // The clock is shared by the whole process, so it is released for the tests that run later.
  engine::platform::StopFollowingProgramClock();
}

}  // namespace
