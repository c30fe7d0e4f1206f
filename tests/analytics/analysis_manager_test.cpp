// The analytics facade: routing by channel, the fixed-channel events, "Game_Version" on the
// first ad report, the per-ad-kind revenue caches and the guarded cloud sends.
#include <locale>

#include "analytics/app_tracking.h"
#include "analytics/log_events.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

using nlohmann::ordered_json;
// Checks the analytics facade by reading back the events that the services queue in their files. A
// test makes a manager for one channel, calls its operations, and compares names and parameters in
// the cloud and built-in queues, or looks for a log line where nothing is sent. Queues,
// preferences and the static isFirstTime are shared by all managers of a test, so earlier calls
// affect later results. The revenue tests follow one sum per ad kind as it is stored as text,
// added to, sent from a cent upwards and set back to 0.
const std::string& Version() { return engine::platform::Application().version; }

class AnalysisManagerTest : public AnalyticsFixture {};

TEST_F(AnalysisManagerTest, NoneChannelStillSendsGameVersionOnceAndOnlyOnSuccess) {
  VeltromaAnalysisManager* m = Manager(AnalyticsType::NONE);
  m->AdAnalysis("BANNER");
  m->AdAnalysis("INTERSTITIAL");
  EXPECT_EQ(log.Count("No analytics sent"), 2);
  // Neither ad report was sent, but "Game_Version" goes to the cloud without regard to the
  // channel, and the second report does not repeat it.
  ASSERT_EQ(Cloud().size(), 1u);
  EXPECT_EQ(Cloud()[0]["name"], "Game_Version");
  EXPECT_EQ(Cloud()[0]["params"], ordered_json({{"Version", "V_" + Version()}}));
  EXPECT_TRUE(BuiltIn().empty());

  // A failed "Game_Version" is tried again by the next ad report.
  VeltromaAnalysisManager::isFirstTime = true;
  BreakCloudQueue();
  m->AdAnalysis("BANNER");
  EXPECT_TRUE(VeltromaAnalysisManager::isFirstTime);
  EXPECT_TRUE(log.Contains("\"Game_Version\" not sent"));
  MendCloudQueue();
  m->AdAnalysis("BANNER");
  m->AdAnalysis("BANNER");
  EXPECT_FALSE(VeltromaAnalysisManager::isFirstTime);
  // One was queued before the break and one after the mend; the last ad report adds none because
  // the flag is already cleared.
  EXPECT_EQ(CloudNames(), (std::vector<std::string>{"Game_Version", "Game_Version"}));
}

TEST_F(AnalysisManagerTest, CustomEventGoesToTheCloudWhateverTheChannel) {
  for (AnalyticsType type :
       {AnalyticsType::ENGINE, AnalyticsType::CLOUD, AnalyticsType::SOCIAL, AnalyticsType::NONE})
    Manager(type)->CustomEvent("Level_" + std::to_string(static_cast<int>(type)) + "_Start");
  // The digits are the enum values 0 to 3 in the order listed above. All four managers write to
  // one queue file, so their events form a single list.
  EXPECT_EQ(CloudNames(),
            (std::vector<std::string>{"Level_0_Start", "Level_1_Start", "Level_2_Start", "Level_3_Start"}));
  // An event without parameters carries an empty object, not null.
  for (auto& e : Cloud()) EXPECT_EQ(e["params"], ordered_json::object());
  EXPECT_TRUE(BuiltIn().empty());
  EXPECT_FALSE(log.Contains("No analytics sent"));
}

// The events the screens send through the manager reach the cloud queue in the order sent,
// each with a distinct id.
TEST_F(AnalysisManagerTest, AMissionsEventsReachTheQueueInOrder) {
  VeltromaAnalysisManager* m = Manager(AnalyticsType::CLOUD);
  const std::vector<std::string> sent = {"PlayButton_Clicked", "Level_1_Start",  "Task_Accepted_1",
                                         "Level_1_Pause",      "Level_1_Resume", "Level_1_Complete",
                                         "Level_1_Home"};
  for (auto& name : sent) m->CustomEvent(name);
  EXPECT_EQ(CloudNames(), sent);
  std::set<std::string> ids;
  for (auto& e : Cloud()) ids.insert(e["id"].get<std::string>());
  // A set drops repeats, so the sizes agree only if no id occurs twice.
  EXPECT_EQ(ids.size(), sent.size());
}

// One row of the routing table: an operation, its argument, and the event expected on each of the
// two services. The names and keys can differ between them: LevelStartAnalysis with "3" gives
// level_start {level_index: 3} on the built-in service but Levels {Started: 3} in the cloud.
struct Routed {
  const char* op;
  std::string arg;
  const char* engine_name;
  ordered_json engine_params;
  const char* cloud_name;
  ordered_json cloud_params;
};

TEST_F(AnalysisManagerTest, RoutedOperationsPickTheirChannel) {
  const std::vector<Routed> cases = {
      {"miniEvents", "spin", "Mini_Events", {{"Events", "spin"}}, "Mini_Events", {{"Events", "spin"}}},
      {"DeviceSettings",
       "TrimMemory",
       "Device_Settings",
       {{"Type", "TrimMemory"}},
       "Device_Settings",
       {{"Device_Type", "TrimMemory"}}},
      {"LevelStartAnalysis", "3", "level_start", {{"level_index", "3"}}, "Levels", {{"Started", "3"}}},
      {"LevelCompleteAnalysis",
       "3",
       "level_complete",
       {{"level_index", "3"}},
       "Levels",
       {{"Completed", "3"}}},
      {"LevelWinAnalysis", "", "level_Win", {{"level_index", ""}}, "Levels", {{"Win", ""}}},
      {"LevelLoseAnalysis", "4", "level_Lose", {{"level_index", "4"}}, "Levels", {{"Lose", "4"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    for (AnalyticsType type :
         {AnalyticsType::ENGINE, AnalyticsType::CLOUD, AnalyticsType::SOCIAL, AnalyticsType::NONE}) {
      // The queues and the log keep growing over all 24 calls, so each call is judged by what it
      // adds.
      const size_t cloud_before = Cloud().size(), engine_before = BuiltIn().size();
      const int none_before = log.Count("No analytics sent");
      ASSERT_TRUE(engine::CallOperation(*Manager(type), c.op, std::string(c.arg)));
      // The comparison counts as 1 or 0, so just the matching channel may grow. For SOCIAL all
      // three sums stay unchanged: no event, and no log line either.
      EXPECT_EQ(BuiltIn().size(), engine_before + (type == AnalyticsType::ENGINE));
      EXPECT_EQ(Cloud().size(), cloud_before + (type == AnalyticsType::CLOUD));
      EXPECT_EQ(log.Count("No analytics sent"), none_before + (type == AnalyticsType::NONE));
      if (type == AnalyticsType::ENGINE) {
        EXPECT_EQ(BuiltIn().back()["name"], c.engine_name);
        EXPECT_EQ(BuiltIn().back()["params"], c.engine_params);
      }
      if (type == AnalyticsType::CLOUD) {
        EXPECT_EQ(Cloud().back()["name"], c.cloud_name);
        EXPECT_EQ(Cloud().back()["params"], c.cloud_params);
      }
    }
  }
}

TEST_F(AnalysisManagerTest, AdReportsAndFixedChannelEvents) {
  Manager(AnalyticsType::ENGINE)->AdAnalysis("OPEN AD");
  Manager(AnalyticsType::CLOUD)->AdAnalysis("NO_REWARD");
  // The social channel queues nothing for CP_WIDGET or for the two remote config calls. The other
  // three calls here have a fixed channel and ignore the manager's own.
  VeltromaAnalysisManager* social = Manager(AnalyticsType::SOCIAL);
  social->AdAnalysis("CP_WIDGET");
  social->checkGraphicMemory("X", "2048");
  social->AdStates("REWARDED");
  social->CrossPromoAds("CP_REWARD", "shown");
  social->sendRemoteConfigAnalytics("FETCH_COMPLETED");
  social->sendRemoteConfigDeviceAnalytics("ONLINE_JSON");

  const auto cloud = Cloud();
  ASSERT_EQ(cloud.size(), 3u);
  // The ENGINE manager's report triggered it. The flag is static, so the CLOUD manager's report
  // does not send it again.
  EXPECT_EQ(cloud[0]["name"], "Game_Version");  // after the first ad report, whatever its channel
  EXPECT_EQ(cloud[1]["name"], "Ads_Analysis");
  EXPECT_EQ(cloud[1]["params"], ordered_json({{"Ads", "NO_REWARD"}}));
  EXPECT_EQ(cloud[2]["name"], "Graphic_Memory");
  EXPECT_EQ(cloud[2]["params"], ordered_json({{"Device_Info_Memory", "X_2048"}}));
  const auto builtin = BuiltIn();
  ASSERT_EQ(builtin.size(), 3u);
  EXPECT_EQ(builtin[0]["name"], "Ads_Analysis");
  // The built-in service gets the program version as the key, where the cloud gets the fixed key
  // "Ads".
  EXPECT_EQ(builtin[0]["params"], ordered_json({{Version(), "OPEN AD"}}));
  EXPECT_EQ(builtin[1]["name"], "Ads_States");
  EXPECT_EQ(builtin[1]["params"], ordered_json({{Version(), "REWARDED"}}));
  EXPECT_EQ(builtin[2]["name"], "CrossPromotions");
  EXPECT_EQ(builtin[2]["params"], ordered_json({{Version(), "CP_REWARD_shown"}}));
}

// The tracking-consent behaviour reports its condition to the built-in service whatever the
// manager's channel, and with no manager at all.
TEST_F(AnalysisManagerTest, AppTrackingGoesToTheBuiltInServiceWithTheVersionAsKey) {
  auto* tracking = engine.active_scene().CreateRoot("Tracking")->AddComponent<AppTrackingConsent>();
  // No manager exists at this point, so the call must not depend on Instance.
  tracking->SendAppTracking("Authorized");
  Manager(AnalyticsType::NONE);
  tracking->SendAppTracking("Denied");
  const auto builtin = BuiltIn();
  ASSERT_EQ(builtin.size(), 2u);
  EXPECT_EQ(builtin[0]["name"], "AppTracking");
  EXPECT_EQ(builtin[0]["params"], ordered_json({{Version(), "Authorized"}}));
  EXPECT_EQ(builtin[1]["params"], ordered_json({{Version(), "Denied"}}));
  EXPECT_TRUE(Cloud().empty());
}

TEST_F(AnalysisManagerTest, LatestManagerIsTheInstanceAndPersists) {
  VeltromaAnalysisManager* first = Manager(AnalyticsType::CLOUD);
  // Instance is set as soon as the component is added, before any frame has run.
  EXPECT_EQ(VeltromaAnalysisManager::Instance.get(), first);
  VeltromaAnalysisManager* second = Manager(AnalyticsType::NONE);
  EXPECT_EQ(VeltromaAnalysisManager::Instance.get(), second);
  EXPECT_EQ(second->scene_object()->scene(), &engine.persistent_scene());
  engine.Destroy(second->scene_object());
  // Destroy takes effect during a step. Instance then tests as empty; it neither dangles nor falls
  // back to the first manager.
  engine.Step(1.0f / 60);
  EXPECT_FALSE(VeltromaAnalysisManager::Instance);
}

TEST_F(AnalysisManagerTest, CloudSendsRejectBadNamesWithoutThrowing) {
  VeltromaAnalysisManager* m = Manager(AnalyticsType::CLOUD);
  m->CustomEvent("");
  m->CustomEvent(std::string(10000, 'x'));
  m->CustomEvent("bad \xff\xfe utf8");
  m->CustomEvent("%s%n");
  // The empty name and the one of 10000 characters are refused. Each of the two invalid bytes
  // becomes the UTF-8 replacement character, and percent signs pass through unchanged because the
  // name is not used as a format.
  EXPECT_EQ(CloudNames(), (std::vector<std::string>{"bad \xef\xbf\xbd\xef\xbf\xbd utf8", "%s%n"}));
  EXPECT_EQ(log.Count("not sent"), 2);
}

// ---- paid impressions

analytics::AdValue Micros(int64_t v) { return {v, std::string("USD"), analytics::PrecisionType::Precise}; }
const analytics::ResponseInfo kInfo{std::string("AdapterX")};
std::string Cache(const std::string& kind) {
  // The default text tells a key that was never written from a stored "0" or an empty text.
  return engine::platform::Preferences().GetString(analytics::TroasKey(kind), "(absent)");
}

TEST_F(AnalysisManagerTest, CloudRevenueAccumulatesPerKindUntilACent) {
  VeltromaAnalysisManager* m = Manager(AnalyticsType::CLOUD);
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(4000));
  // 4000 micros are 0.004 of the currency unit, less than the 0.01 at which a report is sent, so
  // the amount is only stored.
  EXPECT_EQ(Cache("INTERSTITIAL"), "0.004");
  m->PaidAdAnalytics("BANNER", kInfo, Micros(4000));  // a separate cache
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(4000));
  EXPECT_EQ(Cache("INTERSTITIAL"), "0.008");
  EXPECT_TRUE(Cloud().empty());
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(4000));
  // 0.008 + 0.004 = 0.012 reaches a cent. The whole sum is sent, not just 0.01, and the cache
  // starts again from 0.
  EXPECT_EQ(Cache("INTERSTITIAL"), "0");
  EXPECT_EQ(Cache("BANNER"), "0.004");
  ASSERT_EQ(Cloud().size(), 1u);
  const auto e = Cloud()[0];
  EXPECT_EQ(e["name"], "paid_ad_impressions_new");
  // Comparing the dumped text also checks the order of the keys and that the value is written
  // without stray float digits.
  EXPECT_EQ(e["params"].dump(),
            R"({"value":0.012,"currency":"USD","precision":"Precise","network":"AdapterX"})");
  EXPECT_TRUE(log.Contains("currentImpressionRevenue    0.004"));
  EXPECT_TRUE(log.Contains("previousTroasCache    0.008"));
  EXPECT_TRUE(log.Contains("currentTroasCache    0.012"));

  // Absent fields go as empty texts.
  m->PaidAdAnalytics("REWARDED", {}, {20000, std::nullopt, std::nullopt});
  // 20000 micros are 0.02, enough to be sent at once without an earlier cache.
  EXPECT_EQ(Cloud().back()["params"].dump(), R"({"value":0.02,"currency":"","precision":"","network":""})");
}

// The caches reach the preference store's file: not at every impression, but one write for
// the changes of the last two seconds, and whatever is left when the manager goes (the program's
// end). A store opened afresh from the file (the next run) holds them.
TEST_F(AnalysisManagerTest, RevenueCachesReachTheFileInBatchesAndWhenTheManagerGoes) {
  const std::string file = data_dir + "/prefs.json";
  auto stored = [&](const std::string& kind) {
    // A second store on the same file sees only what has been written to disk, not the values the
    // running store holds in memory.
    engine::platform::PreferenceStore next_run(file);
    return next_run.GetString(analytics::TroasKey(kind), "(absent)");
  };
  auto seconds = [&](double s) {
    // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when a product such
    // as 0.9 * 60 falls just below a whole number.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.Step(1.0f / 60);
  };
  VeltromaAnalysisManager* m = Manager(AnalyticsType::CLOUD);
  engine.Step(1.0f / 60);
  // 350 micros are 0.00035, so the sums here stay far below a cent and no report empties the
  // caches.
  m->PaidAdAnalytics("BANNER", kInfo, Micros(350));
  seconds(1);
  m->PaidAdAnalytics("BANNER", kInfo, Micros(350));
  m->PaidAdAnalytics("NATIVE", kInfo, Micros(350));
  seconds(0.9);
  EXPECT_EQ(stored("BANNER"), "(absent)");  // not yet: a burst is written once
  // Now 2.1 s after the first change but only 1.1 s after the latest: later impressions do not put
  // the write off.
  seconds(0.2);
  EXPECT_EQ(stored("BANNER"), "0.0007");
  EXPECT_EQ(stored("NATIVE"), "0.00035");
  EXPECT_FALSE(analytics::RevenueCachesUnsaved());

  // Nothing changed, nothing written: a hand edit of the file stays.
  {
    // This store changes the file without the running store knowing. A needless save by the
    // running store would write its own contents and lose "Other".
    engine::platform::PreferenceStore edit(file);
    edit.SetString("Other", "kept");
    ASSERT_TRUE(edit.Save());
  }
  seconds(5);
  EXPECT_EQ(engine::platform::PreferenceStore(file).GetString("Other", ""), "kept");

  // The last impression before the end is written by the manager's going.
  m->PaidAdAnalytics("BANNER", kInfo, Micros(350));
  EXPECT_TRUE(analytics::RevenueCachesUnsaved());
  engine.Destroy(m->scene_object());
  // The step carries out the destruction, and the write comes with it, without the two-second
  // wait: 0.0007 + 0.00035 = 0.00105.
  engine.Step(1.0f / 60);
  EXPECT_EQ(stored("BANNER"), "0.00105");
  EXPECT_FALSE(analytics::RevenueCachesUnsaved());
}

// The cloud service, unavailable now and then (analytics.json), refuses sends: each refusal is
// logged and the game carries on; "Game_Version" is tried again at the next ad report until it
// goes; a refused revenue report keeps its cache as it was, and the next impression reports it.
TEST_F(AnalysisManagerTest, AnUnavailableCloudServiceIsLoggedAndTheReportsTryAgain) {
  // Must be in place before the first send, so that the service starts with every send failing.
  std::ofstream(data_dir + "/analytics.json") << R"({"cloud": {"failure_rate": 1}})";
  VeltromaAnalysisManager* m = Manager(AnalyticsType::CLOUD);
  m->CustomEvent("PlayButton_Clicked");
  m->AdAnalysis("BANNER");
  m->AdAnalysis("BANNER");
  // Both ad reports tried "Game_Version" and both were refused, so the flag is still set.
  EXPECT_TRUE(VeltromaAnalysisManager::isFirstTime);
  // 0.008 is below a cent, so this is stored without a send and cannot be refused.
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(8000));
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(4000));  // 0.012: refused, the key keeps 0.008
  EXPECT_EQ(Cache("INTERSTITIAL"), "0.008");
  EXPECT_TRUE(Cloud().empty());
  // The custom event, the two ad reports with "Game_Version" after each, and the one revenue
  // report make six attempts; the check asks for at least five.
  EXPECT_GE(log.Count("the analytics service is unavailable"), 5);

  // The service is back: a run in another data folder, whose analytics.json says so.
  services::analytics::ResetAnalyticsServices();
  // From here the services use this folder, while the fixture's `data_dir` still names the first
  // one. Cloud() would read the old queue, so the checks below look at the flag and the cache
  // instead.
  const test_support::DataDir next_run{"analytics-next"};
  std::ofstream(next_run.path() + "/analytics.json") << R"({"cloud": {"failure_rate": 0}})";
  m->AdAnalysis("BANNER");
  EXPECT_FALSE(VeltromaAnalysisManager::isFirstTime);
  // Puts back by hand the amount the refused run had left, so that 0.004 more makes 0.012 and is
  // sent.
  engine::platform::Preferences().SetString(analytics::TroasKey("INTERSTITIAL"), "0.008");
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(4000));
  EXPECT_EQ(Cache("INTERSTITIAL"), "0");
}

TEST_F(AnalysisManagerTest, FailedRevenueSendKeepsTheKeyAsBefore) {
  VeltromaAnalysisManager* m = Manager(AnalyticsType::CLOUD);
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(8000));
  BreakCloudQueue();
  m->PaidAdAnalytics("INTERSTITIAL", kInfo, Micros(4000));
  // The key is neither cleared nor raised to 0.012: when a send fails, the impression that caused
  // it is not added to the cache.
  EXPECT_EQ(Cache("INTERSTITIAL"), "0.008");
  EXPECT_TRUE(log.Contains("paid_ad_impressions_new not sent"));
}

TEST_F(AnalysisManagerTest, UnreadableStoredRevenueCountsAsZeroAndIsRewritten) {
  // A word, a decimal comma, an empty text, a number beyond the range of a double, and one that
  // parses but is not finite. Each counts as 0, so the new 0.004 is all that is stored.
  for (const char* stored : {"abc", "0,004", "", "1e999", "nan"}) {
    SCOPED_TRACE(stored);
    engine::platform::Preferences().SetString("tROASBANNER", stored);
    Manager(AnalyticsType::CLOUD)->PaidAdAnalytics("BANNER", kInfo, Micros(4000));
    EXPECT_EQ(Cache("BANNER"), "0.004");
    EXPECT_TRUE(log.Contains("is not a number; counting it as 0", engine::LogLevel::Warning));
    // Cleared on each pass, so that one text's warning cannot satisfy the check for the next, and
    // the last check of the test starts from an empty log.
    log.Clear();
  }
  // Texts the fixed format does accept.
  for (auto [stored, expect] : std::vector<std::pair<const char*, const char*>>{
           {" +0.001 ", "0.005"}, {"1e-3", "0.005"}, {"-0.002", "0.002"}, {".5E-2", "0.009"}}) {
    // The stored amount plus 0.004 is expected: 0.001 gives 0.005, -0.002 gives 0.002 and .5E-2
    // gives 0.009. All stay under a cent, so the sum remains in the cache to be read.
    engine::platform::Preferences().SetString("tROASBANNER", stored);
    Manager(AnalyticsType::CLOUD)->PaidAdAnalytics("BANNER", kInfo, Micros(4000));
    EXPECT_EQ(Cache("BANNER"), expect) << stored;
  }
  EXPECT_FALSE(log.Contains("counting it as 0"));
}

// A comma-decimal locale for the C++ streams of the whole program.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits: under this locale a stream writes 1234567 as 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(AnalysisManagerTest, RevenueTextsIgnoreTheLocale) {
  // The locale takes ownership of the facet, so nothing here deletes it.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  VeltromaAnalysisManager* m = Manager(AnalyticsType::CLOUD);
  m->PaidAdAnalytics("NATIVE", kInfo, Micros(4000));
  m->PaidAdAnalytics("NATIVE", kInfo, Micros(1234567));
  // Put back before the checks, because a failing ASSERT returns at once and would leave the comma
  // locale to the tests that follow.
  std::locale::global(before);
  EXPECT_EQ(Cache("NATIVE"), "0");
  ASSERT_EQ(Cloud().size(), 1u);
  // 0.004 + 1.234567. The first amount went through the store as text, so a comma written or
  // expected there would change the sum.
  EXPECT_EQ(Cloud()[0]["params"]["value"], 1.238567);
}

TEST_F(AnalysisManagerTest, FloatConversionAndOtherChannels) {
  // A value near the 64-bit limit goes through the 32-bit float (7 significant digits).
  Manager(AnalyticsType::CLOUD)->PaidAdAnalytics("OPEN_AD", kInfo, Micros(INT64_MAX));
  ASSERT_EQ(Cloud().size(), 1u);
  // The amount is about 9223372036854.78; as a float it keeps seven digits, hence the zeros.
  EXPECT_EQ(Cloud()[0]["params"]["value"], 9223372000000.0);
  Manager(AnalyticsType::CLOUD)->PaidAdAnalytics("OPEN_AD", kInfo, Micros(-5000));
  // A negative amount is accepted and lowers the cache, which the send before had left at 0.
  EXPECT_EQ(Cache("OPEN_AD"), "-0.005");

  Manager(AnalyticsType::ENGINE)->PaidAdAnalytics("STATIC", kInfo, Micros(4000));
  ASSERT_EQ(BuiltIn().size(), 1u);
  // The built-in channel reports each impression at once, however small, with the micros as text
  // and no cache.
  EXPECT_EQ(BuiltIn()[0]["name"], "paid_ad_impressions");
  EXPECT_EQ(BuiltIn()[0]["params"].dump(),
            R"({"valueMicros":"4000","currency":"USD","precision":"Precise","network":"AdapterX"})");
  EXPECT_EQ(Cache("STATIC"), "(absent)");

  Manager(AnalyticsType::NONE)->PaidAdAnalytics("STATIC", kInfo, Micros(4000));
  EXPECT_TRUE(log.Contains("No analytics sent"));
  VeltromaAnalysisManager::sendAdPaidEvents = [] { return false; };
  Manager(AnalyticsType::CLOUD)->PaidAdAnalytics("STATIC", kInfo, Micros(40000));
  // 40000 micros are 0.04 and would be sent at once, but with the switch returning false the
  // amount is neither sent nor stored.
  EXPECT_EQ(Cache("STATIC"), "(absent)");
  EXPECT_EQ(Cloud().size(), 1u);
}

TEST(LogEventsTest, WritesTheFlowMarkerLine) {
  engine::LogCapture log;
  engine::SetLogEcho(false);
  LogEvents::Instance()->Event("store_opened", "store_opened", "started");
  // Five equals signs after the first text and six after the second.
  EXPECT_TRUE(log.Contains("store_opened=====store_opened======started"));
  EXPECT_EQ(LogEvents::Instance(), LogEvents::Instance());
}

}  // namespace
