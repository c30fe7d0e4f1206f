// The controller's start-up against loopback servers: connectivity, the remote fetch and its
// failures, device classification, consent, the ads network and the preloading schedule.
#include <unistd.h>

#include "ads/device_settings_manager.h"
#include "engine/platform/display.h"
#include "engine/ui/selectable.h"
#include "services/device_facts.h"
#include "tests/ads/ads_fixture.h"

namespace {

// Low memory on any Android device: the ads are limited and nothing is preloaded.
const std::string kLimitEveryDevice =
    R"({"platform": "Android", "androidSettings": [{"os": "Any", "deviceHardware": {"threshold_SystemMemory": 100000,)"
    R"( "onLowMemorySettings": {"lowEndDevice": false, "limitAds": true}}, "threshold_BatteryLevel": 0}],)"
    R"( "limitadsettings": {"RewardedAd": true}})";

// Gives each test its own loopback servers: one that answers the connectivity check from the start
// and, once Remote() is called, a second one that plays the remote configuration. Both are
// members, so they keep serving until the test ends.
class AdControllerTest : public AdsFixture {
 protected:
  AdControllerTest() : site(Answering(200)) { Sites({site->url("/")}); }

  // Serves `body` with `status` as the remote configuration.
  void Remote(int status, const std::string& body) {
    // The new server takes the place of the one from an earlier round, so the address handed to
    // RemoteFrom has to be read after this assignment.
    remote = Answering(status, body);
    RemoteFrom(remote->url("/config"));
  }
  // Until the controller has asked for its static ad (or `text` appeared).
  bool UpTo(const std::string& text) { return PumpUntilLog(text); }

  std::unique_ptr<HttpTestServer> site;
  std::unique_ptr<HttpTestServer> remote;
};

// Follows a whole start-up with the remote fetch switched off: connectivity, adapters, completion,
// then the two preloads. The log carries the order of the steps, while the flags and the network's
// request count show the end state.
TEST_F(AdControllerTest, WithoutRemoteConfigStartsFromTheConnectivityResultInOrder) {
  AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(c);
  EXPECT_EQ(AdController::instance(), c);
  EXPECT_EQ(engine::platform::GetSleepTimeout(), engine::platform::SleepTimeout::SystemSetting);
  ASSERT_TRUE(UpTo("------ REQUESTING STATIC AD -------"));
  // From its first frame on the screen never sleeps.
  EXPECT_EQ(engine::platform::GetSleepTimeout(), engine::platform::SleepTimeout::NeverSleep);
  const char* order[] = {"------Internet Available------",
                         "------ Adapter: Brightwave is initialized. ------",
                         "------ Adapter: Pinecone not ready. ------",
                         "------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------",
                         "------ REQUESTING INTERSITIAL AD -------",
                         "------ REQUESTING STATIC AD -------"};
  // Each search starts where the previous line was found, so a line that was logged too early is
  // not found again and fails under its own text.
  int at = 0;
  for (const char* line : order) {
    at = log.Find(line, at);
    EXPECT_GE(at, 0) << line;
  }
  EXPECT_FALSE(log.Contains("Fetch"));
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(c->fullScreen().canShowAds);
  // The flag is optional: one that was never set counts as false here and fails the check.
  EXPECT_TRUE(AdState::Get()._isInitialized.value_or(false));
  // The static ad comes 2 s after the interstitial; both are answered by the network.
  ASSERT_TRUE(PumpUntil([&] { return c->IsStaticAdAvailable() && c->IsInterstitialAdAvailable(); }));
  // One load for the interstitial and one for the static ad; a repeated request or a preload of
  // another kind would raise the count.
  EXPECT_EQ(services::AdsNetwork::Instance().load_requests(), 2);
}

TEST_F(AdControllerTest, TheDeviceJsonDecidesThePreloading) {
  AdController* c = PlaceController([](AdController& a) {
    a.useRemoteConfig = false;
    // The threshold of 100000 lies far above the 4096 of memory the test device reports, and the
    // entry is for any os, so the low-memory settings apply and switch limitAds on.
    a.jsonDefaultValue = kLimitEveryDevice;
  });
  ASSERT_TRUE(UpTo("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
  // These 480 frames run after initialization has completed, so the missing requests below mean
  // that preloading was held back and not merely that it had yet to begin.
  Frames(60 * 8);
  EXPECT_TRUE(AdState::Get().limitAds);
  EXPECT_FALSE(log.Contains("REQUESTING"));
  EXPECT_FALSE(c->fullScreen().canShowAds);
}

// The name looked up is "DeviceSettingsJson". "DeviceSettings" is contained in it and replaces the
// local JSON; "DeviceSettingsJsonX" contains the name instead of being contained in it, so it does
// not count. "Json" is contained too, but its value "x" holds no settings and the local JSON
// stays.
TEST_F(AdControllerTest, RemoteKeysReplaceTheDeviceJsonOnlyWhenOneIsContainedInTheNameAndHoldsSettings) {
  struct Case {
    const char* name;
    std::string body;
    bool replaced;
  };
  // The value as the controller should hold it: the bodies below carry it as an escaped JSON
  // string, and parsing the answer takes that one level of escaping off.
  const std::string remote_json = "{\"platform\": \"Ios\"}";
  const std::vector<Case> cases = {
      {"no key in the name", R"({"Banner_Ad_Active": true, "DeviceSettingsJsonX": "x"})", false},
      {"a key contained in the name",
       R"({"Banner_Ad_Active": true, "DeviceSettings": "{\"platform\": \"Ios\"}"})", true},
      {"a short key contained in the name whose value is no settings",
       R"({"Banner_Ad_Active": true, "Json": "x"})", false},
      {"the name itself wins over a key contained in it",
       R"({"Banner_Ad_Active": true, "Device": "{}", "DeviceSettingsJson": "{\"platform\": \"Ios\"}"})",
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Remote(200, k.body);
    std::map<std::string, std::string> announced;
    // The callback writes to a variable of this round through a reference, so it has to be cleared
    // before the round ends; a later call would write to a dead map.
    AdState::Get().onRemoteConfigSuccess = [&](const std::map<std::string, std::string>& v) {
      announced = v;
    };
    // The local JSON names another platform than the remote one, so the text read back tells which
    // of the two won.
    AdController* c =
        PlaceController([](AdController& a) { a.jsonDefaultValue = "{\"platform\": \"Android\"}"; });
    ASSERT_TRUE(UpTo("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
    EXPECT_EQ(c->getJsonRemoteConfigValue(), k.replaced ? remote_json : "{\"platform\": \"Android\"}");
    EXPECT_TRUE(Reported("sendRemoteConfigAnalytics:FETCH_COMPLETED"));
    // Expected in every round, including those in which no remote value replaces the local JSON:
    // the report follows the successful fetch, not the replacement.
    EXPECT_TRUE(Reported("sendRemoteConfigDeviceAnalytics:ONLINE_JSON"));
    EXPECT_TRUE(log.Contains("<color=Green><b>"));
    EXPECT_EQ(announced.count("Banner_Ad_Active"), 1u);
    // The body holds a JSON true, which the service keeps as the text "true"; the flag is read
    // back from that text.
    EXPECT_TRUE(c->RemoteFlag("Banner_Ad_Active"));
    EXPECT_FALSE(c->RemoteFlag("PlayButton_Ad_Active"));  // absent reads false
    ASSERT_TRUE(PumpUntilLog("Remote data loaded and ready (last fetch time "));
    // Next round: a fresh process.
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    AdState::Get().onRemoteConfigSuccess = nullptr;
    reports.clear();
    log.Clear();
  }
}

// Covers two different outcomes. A fetch that fails, by status or by an unreadable body, falls
// back to the built-in JSON and still completes the start-up; a fetch that reads Pending leaves
// the ads uninitialized.
TEST_F(AdControllerTest, FetchFailuresStartWithTheLocalJsonAndPendingStartsNothing) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::vector<std::string> reports;
    std::string line;
  };
  // The built-in JSON is read between the local-JSON report and the failure reason's.
  const std::string kDeviceReport = "sendRemoteConfigDeviceAnalytics:LOW_RAM_OS_Any_RAM_4096";
  const std::vector<Case> cases = {
      {"server error",
       500,
       "oops",
       {"sendRemoteConfigAnalytics:FETCH_ERROR", "sendRemoteConfigDeviceAnalytics:LOCAL_JSON", kDeviceReport,
        "sendRemoteConfigAnalytics:FETCH_COMPLETED_UNZIPPING_ERROR"},
       "Fetch failed for unknown reason"},
      {"an answer that is not JSON",
       200,
       "<html>",
       {"sendRemoteConfigAnalytics:FETCH_ERROR", "sendRemoteConfigDeviceAnalytics:LOCAL_JSON", kDeviceReport,
        "sendRemoteConfigAnalytics:FETCH_COMPLETED_UNZIPPING_ERROR"},
       "Fetch failed for unknown reason"},
      {"throttled",
       429,
       R"({"retry_after": 120})",
       {"sendRemoteConfigAnalytics:FETCH_ERROR", "sendRemoteConfigDeviceAnalytics:LOCAL_JSON", kDeviceReport,
        "sendRemoteConfigAnalytics:FETCH_COMPLETED_UNZIPPING_THROTTLED"},
       "Fetch throttled until 20"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Remote(k.status, k.body);
    // The built-in JSON limits the ads, which gives the fallback a visible effect: limitAds can be
    // checked below, not only the stored text.
    AdController* c = PlaceController([](AdController& a) { a.jsonDefaultValue = kLimitEveryDevice; });
    ASSERT_TRUE(UpTo(k.line));
    // The whole list is compared, so an extra, missing or reordered report fails as well. That is
    // why the reports are cleared at the end of each round.
    EXPECT_EQ(reports, k.reports);
    EXPECT_TRUE(log.Contains("<color=Red><b>"));
    EXPECT_TRUE(PumpUntilLog("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
    EXPECT_EQ(c->getJsonRemoteConfigValue(), kLimitEveryDevice);
    EXPECT_TRUE(AdState::Get().limitAds);  // the built-in JSON was applied
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    reports.clear();
    log.Clear();
  }

  // Pending: an earlier fetch is still waiting for a server that never answers.
  int port = 0;
  // The socket listens but the test never accepts or answers, so a request sent to it stays in
  // flight.
  const int silent = engine::platform::testing::ListenOnLoopback(&port);
  ASSERT_GE(silent, 0);
  RemoteFrom("http://127.0.0.1:" + std::to_string(port) + "/config");
  // This fetch occupies the service before the controller exists. The controller's own fetch then
  // completes at once with the information reading Pending, which is why FETCH_COMPLETED is
  // reported below and not FETCH_ERROR. The cache age of 0 keeps an earlier success from making
  // this fetch unnecessary.
  services::RemoteConfig::Instance().FetchAsync(0);
  PlaceController();
  ASSERT_TRUE(UpTo("Latest Fetch call still pending."));
  Frames(60 * 3);
  EXPECT_EQ(reports,
            (std::vector<std::string>{"sendRemoteConfigAnalytics:FETCH_COMPLETED",
                                      "sendRemoteConfigAnalytics:FETCH_COMPLETED_UNZIPPED_PENDING"}));
  EXPECT_FALSE(AdState::Get().isInitialized);
  EXPECT_FALSE(log.Contains("Adapter:"));
  // The service goes before the socket is closed, because its request is still in flight on that
  // socket.
  services::RemoteConfig::Reset(nullptr);
  close(silent);
}

// Runs the consent flow twice, refused and then accepted. Either answer lets the ads network
// start; what differs is the value the adapters are told and the one kept for the next run.
TEST_F(AdControllerTest, RequiredConsentWaitsForTheFormAndTheAdaptersHearTheAnswer) {
  Write("consent_settings.json", R"({"region": "EEA"})");
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "refused");
    // The instance is dropped and the kept answer deleted before the controller is placed.
    // Otherwise the second round would find the refusal of the first and no form would appear.
    services::ConsentInformation::Reset();
    engine::platform::DeleteFile(data_dir + "/consent.json");
    // The controller's consent request finds consent required and shows the form.
    AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
    ASSERT_TRUE(PumpUntil([&] { return engine.Find("/ConsentForm") != nullptr; }));
    EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::Required);
    // One player answers before the connectivity check has settled, the other after it: both
    // runs get the ads network.
    if (!accept) {
      // Connectivity has settled here and 120 more frames pass, so the only thing still holding
      // back initialization is the unanswered form.
      ASSERT_TRUE(UpTo("------Internet Available------"));
      Frames(120);
      EXPECT_FALSE(AdState::Get().isInitialized);
    }
    // An adapter that has not been told anything yields an empty result, which is different from
    // having been told "no".
    EXPECT_FALSE(services::AdsNetwork::Instance().AdapterConsentOf("Lumen"));

    // The player answers on the form; the ads network comes up after that.
    engine::SceneObject* button =
        engine.Find(accept ? "/ConsentForm/Panel/Accept" : "/ConsentForm/Panel/Decline");
    ASSERT_NE(button, nullptr);
    button->GetComponent<engine::ui::Button>()->Click();
    ASSERT_TRUE(UpTo("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
    EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::Obtained);
    for (const char* adapter :
         {"Brightwave", "Kestrel", "Lumen", "Orchard", "Pinecone", "Quill", "Tidewater", "Vantage"}) {
      std::optional<services::AdapterConsent> told =
          services::AdsNetwork::Instance().AdapterConsentOf(adapter);
      // Presence is asserted apart from the value, so in the refused round an adapter that was
      // never told cannot pass as one that heard the refusal.
      ASSERT_TRUE(told) << adapter;
      EXPECT_EQ(told->consent, accept) << adapter;
    }
    EXPECT_EQ(services::AdsNetwork::Instance().AdapterConsentOf("Brightwave")->version, "v1.0.0");
    EXPECT_EQ(
        services::AdsNetwork::Instance().AdapterConsentOf("Pinecone")->keys.at("gdpr_consent_available"),
        accept ? "true" : "false");
    Frames(2);
    EXPECT_EQ(engine.Find("/ConsentForm"), nullptr);  // the panel is gone

    // The answer is kept: the next run does not ask again.
    services::ConsentInformation::Reset();
    // A fresh instance starts from the data folder, where the answer was kept. Its status is
    // Unknown until the update is answered, hence the wait before it is read.
    services::ConsentInformation::Instance().Update({}, nullptr);
    // The service answers on a later frame, as over the network.
    PumpUntil(
        [] { return services::ConsentInformation::Instance().status() != services::ConsentStatus::Unknown; });
    EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::Obtained);
    EXPECT_EQ(services::ConsentInformation::Instance().ConsentGiven(), accept);
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    // The network remembers what the adapters were told, so it is dropped too; the next round
    // expects "Lumen" to have heard nothing before the form is answered.
    services::AdsNetwork::Reset(nullptr);
    log.Clear();
  }
}

// The warned round has to raise its warning between the end of initialization and the
// Device_Settings report, since the report carries the mode in force when it is sent. The quiet
// round shows the same report with NONE.
TEST_F(AdControllerTest, ALowMemoryWarningBeforeTheTenSecondReportMakesItTrimMemory) {
  for (const bool warn : {false, true}) {
    SCOPED_TRACE(warn ? "warned" : "quiet");
    AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
    ASSERT_TRUE(UpTo("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
    if (warn) {
      services::RaiseLowMemoryWarning();
      services::RaiseLowMemoryWarning();  // the reaction runs once
      EXPECT_EQ(log.Count("---------Device is on Low Memory Settings---------"), 1);
      EXPECT_EQ(c->startup().deviceSettingMode, AdController::DeviceSetting::TrimMemory);
    }
    ASSERT_TRUE(PumpUntilLog("Analytics: Device_Settings"));
    EXPECT_TRUE(log.Contains(warn ? "Analytics: Device_Settings (Type = TrimMemory)"
                                  : "Analytics: Device_Settings (Type = NONE)"));
    EXPECT_FALSE(log.Contains("Graphic_Memory"));
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    log.Clear();
  }
}

// The second controller is placed after the first has finished its start-up, so anything it reset
// or ran again would show in the first one's flags or in the log counts.
TEST_F(AdControllerTest, ASecondControllerDestroysItselfAndTheFirstKeepsItsState) {
  AdController* first = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(UpTo("------ REQUESTING STATIC AD -------"));
  // Held through a Ref, which reads as empty once the object is destroyed; a plain pointer would
  // be left dangling by the time it is checked.
  engine::Ref<AdController> second = PlaceController();
  Frames(3);
  EXPECT_FALSE(second);
  EXPECT_EQ(AdController::instance(), first);
  EXPECT_TRUE(first->fullScreen().canShowAds);
  EXPECT_TRUE(first->fullScreen().isFirstAdsFlowdone);
  EXPECT_TRUE(first->startup().remoteDeviceSettings);
  // A count of one shows that the second controller went away before starting a connectivity check
  // of its own.
  EXPECT_EQ(log.Count("=============== Checking Internet at "), 1);
  EXPECT_EQ(log.Count("------Internet Available------"), 1);
}

// Each case breaks the settings differently: malformed text, an unknown os, or numbers out of
// range, such as a battery level of 250. All end alike, with a single error naming the source,
// initialization marked as done and no adapter started.
TEST_F(AdControllerTest, AnUnreadableDeviceJsonLeavesTheAdsOffWithOneError) {
  struct Case {
    const char* name;
    bool remote;
    std::string json;
  };
  for (
      const Case& k : std::vector<Case>{
          {"built-in", false, "{oops"},
          {"remote value not JSON", true, "not json at all"},
          {"unknown os", false, R"({"platform": "Android", "androidSettings": [{"os": "Android_2"}]})"},
          {"a threshold beyond any memory", false,
           R"({"platform": "Android", "androidSettings": [{"deviceHardware": {"threshold_SystemMemory": 1e300}}]})"},
          {"a battery level over 100", false,
           R"({"platform": "Android", "androidSettings": [{"threshold_BatteryLevel": 250}]})"}}) {
    SCOPED_TRACE(k.name);
    // Dumping through the library escapes the text, so the answer itself is valid JSON and only
    // the value inside it is unreadable. Under the exact name such a value is taken and reported,
    // whereas the unusable value of a merely contained key is passed over.
    if (k.remote) Remote(200, nlohmann::json{{"DeviceSettingsJson", k.json}}.dump());
    AdController* c = PlaceController([&](AdController& a) {
      a.useRemoteConfig = k.remote;
      if (!k.remote) a.jsonDefaultValue = k.json;
    });
    ASSERT_TRUE(UpTo("cannot be read, the ads stay off for this run"));
    // Another 300 frames after the first error give a repeated one, or a late ad request, the time
    // to show up in the log.
    Frames(60 * 5);
    EXPECT_EQ(log.Count("cannot be read, the ads stay off for this run"), 1);
    EXPECT_TRUE(log.Contains(k.remote ? "Device settings (the remote value \"DeviceSettingsJson\")"
                                      : "Device settings (the controller's jsonDefaultValue)"));
    // Initialization counts as finished even though the ads stay off, unlike the pending fetch,
    // which leaves this flag false.
    EXPECT_TRUE(AdState::Get().isInitialized);
    EXPECT_FALSE(log.Contains("Adapter:"));
    EXPECT_FALSE(log.Contains("REQUESTING"));
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    log.Clear();
  }
}

TEST_F(AdControllerTest, NoInternetSkipsTheNetworkAndLetsLaterCallsFallBack) {
  // Takes away the site the fixture registered, so the connectivity check has nothing that could
  // answer it.
  Sites({});
  AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(UpTo("------ ADS INITIALIZING FAILED -------"));
  EXPECT_TRUE(log.Contains("------No Internet Available------"));
  // The flow is marked as done and showing stays allowed although the network never started, so a
  // later call to show an ad is not blocked by these flags.
  EXPECT_TRUE(c->fullScreen().canShowAds);
  EXPECT_TRUE(c->fullScreen().isFirstAdsFlowdone);
  EXPECT_FALSE(services::AdsNetwork::Instance().initialized());
  Frames(60 * 6);
  EXPECT_FALSE(log.Contains("REQUESTING"));
}

}  // namespace
