// The ad layer on stand-ins that answer as their services do, late and sometimes not at all
// (consent_settings.json, remote_config.json): consent errors and a slow consent answer, a
// failed, a throttled and a slow fetch, and an activation that lands after the first reads.
// Every path ends with the ads network up, and the log tells what happened.
#include "ads/gdpr_script.h"
#include "tests/ads/ads_fixture.h"

namespace {

class ServiceFailures : public AdsFixture {
 protected:
  ServiceFailures() : site(Answering(200)) { Sites({site->url("/")}); }
  // Remote values from a file, answered as the service would.
  void RemoteFile(const std::function<void(services::RemoteConfigSettings&)>& answering) {
    Write("values.json", R"({"Banner_Ad_Active": true, "PauseButton_Ad_Active": true})");
    services::RemoteConfigSettings s;
    s.source = "values.json";
    s.seed = 5;
    answering(s);
    services::RemoteConfig::Reset(std::make_unique<services::RemoteConfig>(s));
  }
  bool AdsUp() { return PumpUntilLog("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"); }
  std::unique_ptr<HttpTestServer> site;
};

// A failed consent update is logged and the ads start at once. A form that fails to load is
// logged too; the ads then start where consent was given on an earlier run, and stay off where
// consent is still required (nobody has answered, so no ads are asked for).
TEST_F(ServiceFailures, ConsentErrorsAreLoggedAndTheAdsStartWhereConsentAllows) {
  struct Case {
    const char* settings;
    bool answered_before;
    const char* logged;
    bool ads_start;
  };
  const Case cases[] = {
      {R"({"region": "EEA", "update_failure_rate": 1})", false,
       "Consent information update failed: Consent information could not be updated", true},
      {R"({"region": "EEA", "form_failure_rate": 1})", true,
       "Consent form failed to load: The consent form could not be loaded", true},
      {R"({"region": "EEA", "form_failure_rate": 1})", false,
       "Consent form failed to load: The consent form could not be loaded", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.settings) + (k.answered_before ? " answered before" : ""));
    Write("consent_settings.json", k.settings);
    engine::platform::DeleteFile(data_dir + "/consent.json");
    if (k.answered_before) Write("consent.json", R"({"consent": true})");
    services::ConsentInformation::Reset();
    AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
    ASSERT_TRUE(c);
    ASSERT_TRUE(PumpUntilLog(k.logged));
    if (k.ads_start) {
      ASSERT_TRUE(AdsUp());
      EXPECT_NE(services::ConsentInformation::Instance().status(), services::ConsentStatus::Required);
    } else {
      ASSERT_TRUE(PumpUntilLog("------Internet Available------"));
      Frames(120);
      EXPECT_FALSE(AdState::Get().isInitialized);
      EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::Required);
    }
    EXPECT_EQ(engine.Find("/ConsentForm"), nullptr);  // no form to answer
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    services::AdsNetwork::Reset(nullptr);
    log.Clear();
  }
}

// A consent answer that comes after the connectivity result holds the ads until it is in: they
// never start on a status nobody knows.
TEST_F(ServiceFailures, ASlowConsentAnswerHoldsTheAdsUntilItComes) {
  Write("consent_settings.json", R"({"region": "other", "update_latency_seconds": 3.5})");
  services::ConsentInformation::Reset();
  AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(c);
  ASSERT_TRUE(PumpUntilLog("------Internet Available------"));
  EXPECT_FALSE(AdState::Get().isInitialized);
  EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::Unknown);
  ASSERT_TRUE(AdsUp());
  EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::NotRequired);
}

// A consent service that never answers holds the ads only for the request's time-out: then the
// request counts as failed, the log says so, and the ads start without a consent answer.
TEST_F(ServiceFailures, ASilentConsentServiceHoldsTheAdsOnlyUntilTheTimeOut) {
  Write("consent_settings.json", R"({"region": "EEA", "update_latency_seconds": 600})");
  services::ConsentInformation::Reset();
  const double asked = engine.RealTime();
  AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(c);
  ASSERT_TRUE(PumpUntilLog("------Internet Available------"));
  EXPECT_FALSE(AdState::Get().isInitialized);
  ASSERT_TRUE(AdsUp());
  // On the engine's clock: the time-out, not the service's 600 s.
  EXPECT_GE(engine.RealTime() - asked, GDPRScript::kAnswerTimeoutSeconds);
  EXPECT_LT(engine.RealTime() - asked, GDPRScript::kAnswerTimeoutSeconds + 1);
  EXPECT_TRUE(
      log.Contains("Consent information update failed: no answer from the consent service within 10 s"));
  EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::Unknown);
  EXPECT_FALSE(services::AdsNetwork::Instance().AdapterConsentOf("Lumen")->consent);  // nobody answered
  EXPECT_EQ(engine.Find("/ConsentForm"), nullptr);
}

// The start sequence's request asks from a scene that may be gone before the player has
// answered its form (the form stays above every scene): the answer still starts the ads.
TEST_F(ServiceFailures, TheConsentAnswerStartsTheAdsAfterTheSceneThatAskedHasGone) {
  Write("consent_settings.json", R"({"region": "EEA", "update_latency_seconds": 0.2})");
  services::ConsentInformation::Reset();
  engine::SceneObject* splash = engine.active_scene().CreateRoot("ConsentRequest");
  splash->AddComponent<GDPRScript>();
  AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(c);
  ASSERT_TRUE(PumpUntil([&] { return engine.Find("/ConsentForm") != nullptr; }));
  engine.DestroyImmediate(splash);  // the splash has made way for the menu
  ASSERT_TRUE(PumpUntilLog("------Internet Available------"));
  Frames(30);
  EXPECT_FALSE(AdState::Get().isInitialized);  // the form is still unanswered
  auto* form = engine.Find("/ConsentForm")->GetComponentInChildren<services::ConsentFormPanel>(true);
  ASSERT_NE(form, nullptr);
  form->Accept();
  ASSERT_TRUE(AdsUp());
  EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::Obtained);
  EXPECT_TRUE(services::AdsNetwork::Instance().AdapterConsentOf("Lumen")->consent);
  EXPECT_EQ(log.Count("ccc"), 1);  // the controller's own request stood down
}

// A fetch that fails, is throttled or does not answer in time faults its task: the log says so
// (never "Fetch completed successfully!") and the ads start with the built-in device JSON.
TEST_F(ServiceFailures, AFailedThrottledOrSlowFetchStartsWithTheLocalJson) {
  struct Case {
    const char* name;
    std::function<void(services::RemoteConfigSettings&)> answering;
    const char* reason;
  };
  const Case cases[] = {
      {"unreachable", [](services::RemoteConfigSettings& s) { s.fetch_failure_rate = 1; },
       "Fetch failed for unknown reason"},
      {"throttled", [](services::RemoteConfigSettings& s) { s.throttle_rate = 1; }, "Fetch throttled until "},
      {"slower than its time-out",
       [](services::RemoteConfigSettings& s) {
         s.fetch_latency = {3, 3};
         s.fetch_timeout_seconds = 1;
       },
       "Fetch failed for unknown reason"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RemoteFile(k.answering);
    AdController* c = PlaceController();
    ASSERT_TRUE(c);
    ASSERT_TRUE(AdsUp());
    EXPECT_TRUE(log.Contains("Fetch encountered an error."));
    EXPECT_FALSE(log.Contains("Fetch completed successfully!"));
    EXPECT_TRUE(log.Contains(k.reason));
    EXPECT_TRUE(Reported("sendRemoteConfigDeviceAnalytics:LOCAL_JSON"));
    EXPECT_FALSE(c->RemoteFlag("Banner_Ad_Active"));  // nothing fetched, nothing active
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    services::AdsNetwork::Reset(nullptr);
    reports.clear();
    log.Clear();
  }
}

// The controller reads the values right after asking for their activation, without waiting for
// it: on a first run those reads see nothing active yet, on a later run the last run's values,
// and the new ones only once the activation has landed.
TEST_F(ServiceFailures, ReadsBeforeTheActivationLandsSeeTheValuesActiveBefore) {
  for (const bool earlier_run : {false, true}) {
    SCOPED_TRACE(earlier_run ? "a later run" : "a first run");
    engine::platform::DeleteFile(data_dir + "/remote_config_active.json");
    if (earlier_run)
      Write("remote_config_active.json", R"({"Banner_Ad_Active": "false", "PauseButton_Ad_Active": "true"})");
    RemoteFile([](services::RemoteConfigSettings& s) { s.activation_latency = {1.5, 1.5}; });
    // What the controller's first read sees, at that moment.
    std::map<std::string, std::string> first_read;
    bool banner_then = true, pause_then = false, activated_then = true;
    AdState::Get().onRemoteConfigSuccess = [&](const std::map<std::string, std::string>& values) {
      first_read = values;
      banner_then = AdConstants::RemoteFlag("Banner_Ad_Active");
      pause_then = AdConstants::RemoteFlag("PauseButton_Ad_Active");
      activated_then = log.Contains("Remote data loaded and ready");
    };
    AdController* c = PlaceController();
    ASSERT_TRUE(c);
    ASSERT_TRUE(AdsUp());
    EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
    EXPECT_TRUE(Reported("sendRemoteConfigDeviceAnalytics:ONLINE_JSON"));
    EXPECT_FALSE(activated_then);
    EXPECT_FALSE(banner_then);
    if (earlier_run) {
      EXPECT_EQ(first_read.size(), 2u);
      EXPECT_EQ(first_read["Banner_Ad_Active"], "false");
      EXPECT_TRUE(pause_then);
    } else {
      EXPECT_TRUE(first_read.empty());
      EXPECT_FALSE(pause_then);
    }
    ASSERT_TRUE(PumpUntilLog("Remote data loaded and ready"));
    EXPECT_TRUE(c->RemoteFlag("Banner_Ad_Active"));
    EXPECT_TRUE(c->RemoteFlag("PauseButton_Ad_Active"));
    engine.DestroyImmediate(c->scene_object());
    test_support::ResetAdFlags();
    services::AdsNetwork::Reset(nullptr);
    reports.clear();
    log.Clear();
  }
}

}  // namespace
