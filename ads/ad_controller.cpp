#include "ads/ad_controller.h"

#include <cmath>
#include <exception>

#include "ads/ad_constants.h"
#include "ads/device_settings_manager.h"
#include "ads/gdpr_script.h"
#include "ads/main_thread_dispatcher.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"
#include "services/ads_network.h"
#include "services/config_file.h"
#include "services/consent.h"
#include "services/device_facts.h"
#include "services/remote_config.h"

namespace engine::scene_file {
template <>
struct EnumNames<AdController::DeviceSetting> {
  static constexpr std::pair<AdController::DeviceSetting, const char*> kNames[] = {
      {AdController::DeviceSetting::NONE, "NONE"},
      {AdController::DeviceSetting::Device_8_1, "Device_8_1"},
      {AdController::DeviceSetting::Device_8_1_LoWMemory, "Device_8_1_LoWMemory"},
      {AdController::DeviceSetting::LowMemory, "LowMemory"},
      {AdController::DeviceSetting::LowGraphicMemory, "LowGraphicMemory"},
      {AdController::DeviceSetting::LowBattery, "LowBattery"},
      {AdController::DeviceSetting::TrimMemory, "TrimMemory"}};
};
}  // namespace engine::scene_file

namespace {

using VeltromaInternetAvailability::ConnectionResult;

engine::Ref<AdController> g_instance;  // main thread only

// The mediation adapters of our setup, each told about consent in the form its network takes.
enum class ConsentForm {
  VersionedGdprFlag,
  BehaviouralData,
  HasUserConsent,
  PlainFlag,
  ConsentMap,
  Metadata,
  ConsentStatus,
  GdprFlag
};
struct MediationAdapter {
  const char* name;
  ConsentForm form;
};
constexpr MediationAdapter kAdapters[] = {
    {"Brightwave", ConsentForm::VersionedGdprFlag}, {"Kestrel", ConsentForm::BehaviouralData},
    {"Lumen", ConsentForm::HasUserConsent},         {"Orchard", ConsentForm::PlainFlag},
    {"Pinecone", ConsentForm::ConsentMap},          {"Quill", ConsentForm::Metadata},
    {"Tidewater", ConsentForm::ConsentStatus},      {"Vantage", ConsentForm::GdprFlag},
};

services::AdapterConsent ConsentIn(ConsentForm form, bool consent) {
  services::AdapterConsent c;
  c.consent = consent;
  switch (form) {
    case ConsentForm::VersionedGdprFlag:
      c.version = "v1.0.0";
      break;
    case ConsentForm::BehaviouralData:
      c.keys["behavioral_data"] = consent ? "granted" : "denied";
      break;
    case ConsentForm::ConsentMap:
      c.keys["gdpr_consent_available"] = consent ? "true" : "false";
      c.keys["gdpr"] = "1";
      break;
    case ConsentForm::Metadata:
      c.keys["consent"] = consent ? "true" : "false";
      break;
    case ConsentForm::ConsentStatus:
      c.keys["status"] = consent ? "consented" : "not_consented";
      break;
    case ConsentForm::HasUserConsent:
    case ConsentForm::PlainFlag:
    case ConsentForm::GdprFlag:
      break;
  }
  return c;
}

std::string TimeText(double unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buffer;
}

}  // namespace

const char* AdController::DeviceSettingName(DeviceSetting mode) {
  for (auto& [value, name] : engine::scene_file::EnumNames<DeviceSetting>::kNames)
    if (value == mode) return name;
  return "NONE";
}

AdController* AdController::instance() { return g_instance.get(); }

void AdController::ResetStatics() {
  isInitialized = false;
  _isInitialized.reset();
  onRemoteConfigSuccess = nullptr;
  loadNextScene = nullptr;
  reviewDialogMethod = nullptr;
  // banners, promotions and the start sequence
  bannerLoadingSuccessfulMethod = bannerLoadingFailedMethod = adaptiveBannerLoadingSuccessfulMethod =
      adaptiveBannerLoadingFailedMethod = nativeBannerShowMethod = nativeBannerLoadingFailedMethod = nullptr;
  GDPRScript::ResetStatics();
  ClearEvents();
}

void AdController::Progress(const std::string& line) const {
  if (showLogs) engine::Log(line);
}

VeltromaAnalysisManager* AdController::Analytics() const {
  if (VeltromaAnalysisManager* m = analyticsHandler.get()) return m;
  return VeltromaAnalysisManager::Instance.get();
}

void AdController::Report(const char* operation, const std::string& name) {
  if (reportObserver) reportObserver(operation, name);
  VeltromaAnalysisManager* analytics = Analytics();
  if (!analytics) return;
  if (std::string_view(operation) == "sendRemoteConfigAnalytics")
    analytics->sendRemoteConfigAnalytics(name);
  else
    analytics->sendRemoteConfigDeviceAnalytics(name);
}

// ---- lifecycle

void AdController::OnCreate() {
  if (AdController* first = g_instance.get(); first && first != this) {
    duplicate_ = true;
    engine::Destroy(scene_object());
    return;
  }
  g_instance = this;
  AttachCompanions();
  if (jsonDefaultValue.empty()) {
    if (std::optional<std::string> text = services::ReadConfigText("device_settings_default.json"))
      jsonDefaultValue = *text;
    else
      engine::LogError("device_settings_default.json is missing: the device settings are empty");
  }
  if (engine::Engine* engine = engine::Engine::Current()) {
    std::string error;
    if (engine::SceneObject* settings = engine->Instantiate("RemoteDeviceSettings", scene_object(), &error))
      remoteDeviceSettings = settings->GetComponent<DeviceSettingsManager>();
    if (!remoteDeviceSettings) {
      engine::LogWarning("RemoteDeviceSettings template unavailable (" + error +
                         "); the device settings live on the controller");
      remoteDeviceSettings = scene_object()->AddComponent<DeviceSettingsManager>();
    }
  }
  if (remoteDeviceSettings)
    remoteDeviceSettings->report = [self = engine::Ref<AdController>(this)](const std::string& name) {
      if (AdController* c = self.get()) c->Report("sendRemoteConfigDeviceAnalytics", name);
    };
  SetUpFullScreenPanels();
  if (Active_DontdestroyOnLoad && scene_object()->parent() == nullptr) scene_object()->DontDestroyOnLoad();
  if (instanceChanged) instanceChanged(this);
}

void AdController::Start() {
  if (duplicate_) return;
  engine::Ref<AdController> self(this);
  VeltromaInternetAvailability::Network::IsAvailable([self](ConnectionResult result) {
    if (AdController* c = self.get()) c->OnInternetProcessComplete(result);
  });
}

void AdController::OnDestroy() {
  if (low_memory_subscription_) services::UnsubscribeLowMemory(low_memory_subscription_);
  low_memory_subscription_ = 0;
  if (g_instance.get() == this || (!duplicate_ && g_instance.destroyed())) {
    g_instance.reset();
    if (instanceChanged) instanceChanged(nullptr);
  }
}

void AdController::OnFocusChanged(bool has_focus) {
  if (duplicate_) return;
  if (!has_focus) {
    engine::Log("=============== GAME PAUSED ===================");
    return;
  }
  engine::Log("=============== GAME UNPAUSED ===================");
  if (rewardMethod == RewardsMethod::OnFocusRegained && AdConstants::isRewardedAdClosed.load())
    StartTask(DecideForReward());
  if (RemoteFlag("AppOpen_Ad_Active")) ShowAd(AdType::OPEN_AD);
}

// ---- start-up

void AdController::OnInternetProcessComplete(ConnectionResult result) {
  internetChecked_ = true;
  Progress(result == ConnectionResult::Working ? "------Internet Available------"
                                               : "------No Internet Available------");
  AdConstants::shouldShowRateMenu = AdConstants::isInternetAvaialble;
  MainThreadDispatcher::EnsureExists();
  if (useRemoteConfig)
    FetchRemoteConfig();
  else
    InitializeAdSdk();
}

void AdController::FetchRemoteConfig() {
  try {
    FetchDataAsync();
  } catch (const std::exception& e) {
    engine::LogError(std::string("Remote configuration fetch failed to start: ") + e.what());
  }
}

void AdController::FetchDataAsync() {
  Progress("------ Fetching remote configuration ------");
  std::shared_ptr<services::FetchTask> task = services::RemoteConfig::Instance().FetchAsync(0);
  engine::Ref<AdController> self(this);
  task->ContinueWithOnMainThread([self, task](const services::FetchTask& done) {
    if (AdController* c = self.get()) c->FetchComplete(done);
  });
}

void AdController::FetchComplete(const services::FetchTask& task) {
  try {
    if (task.IsCanceled()) {
      Report("sendRemoteConfigAnalytics", "FETCH_CANCELED");
      engine::Log("Fetch canceled.");
    } else if (task.IsFaulted()) {
      Report("sendRemoteConfigAnalytics", "FETCH_ERROR");
      engine::Log("Fetch encountered an error.");
    } else {
      Report("sendRemoteConfigAnalytics", "FETCH_COMPLETED");
      engine::Log("Fetch completed successfully!");
    }
    services::RemoteConfig& config = services::RemoteConfig::Instance();
    const services::ConfigInfo info = config.Info();
    switch (info.last_fetch_status) {
      case services::LastFetchStatus::Success: {
        const double fetch_time = info.fetch_time;
        config.ActivateAsync([fetch_time](bool) {
          engine::Log("Remote data loaded and ready (last fetch time " + TimeText(fetch_time) + ").");
        });
        FetchKeysFromRemoteConfig();
        break;
      }
      case services::LastFetchStatus::Failure:
        Report("sendRemoteConfigDeviceAnalytics", "LOCAL_JSON");
        engine::Log(AdConstants::Colorize("Remote configuration unavailable: using the local device JSON",
                                          "Red", true));
        InitializeAdSdk();
        if (info.last_fetch_failure_reason == services::FetchFailureReason::Throttled) {
          Report("sendRemoteConfigAnalytics", "FETCH_COMPLETED_UNZIPPING_THROTTLED");
          engine::Log("Fetch throttled until " + TimeText(info.throttled_end_time));
        } else {
          Report("sendRemoteConfigAnalytics", "FETCH_COMPLETED_UNZIPPING_ERROR");
          engine::Log("Fetch failed for unknown reason");
        }
        break;
      case services::LastFetchStatus::Pending:
        Report("sendRemoteConfigAnalytics", "FETCH_COMPLETED_UNZIPPED_PENDING");
        engine::Log("Latest Fetch call still pending.");
        break;
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("Remote configuration: ") + e.what());
  }
}

void AdController::FetchKeysFromRemoteConfig() {
  try {
    fetchValue.clear();
    for (const auto& [key, value] : services::RemoteConfig::Instance().AllValues())
      fetchValue[key] = value.text;
    RemoteConfigSuccess(fetchValue);
    for (const auto& [key, value] : fetchValue) {
      if (remoteConfigJsonVariablsName.find(key) != std::string::npos) {
        jsonDefaultValue = value;
        break;
      }
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("Remote configuration keys: ") + e.what());
  }
  Report("sendRemoteConfigDeviceAnalytics", "ONLINE_JSON");
  engine::Log(
      AdConstants::Colorize("Remote configuration loaded: using the online device JSON", "Green", true));
  InitializeAdSdk();
}

void AdController::RemoteConfigSuccess(const std::map<std::string, std::string>& values) {
  if (onRemoteConfigSuccess) onRemoteConfigSuccess(values);
}

void AdController::TellAdaptersConsent(bool consent) {
  services::AdsNetwork& network = services::AdsNetwork::Instance();
  for (const MediationAdapter& a : kAdapters) network.SetAdapterConsent(a.name, ConsentIn(a.form, consent));
}

void AdController::InitializeAdSdk() {
  services::ConsentInformation& consent = services::ConsentInformation::Instance();
  if (consent.status() == services::ConsentStatus::Required) return;
  // The start sequence's consent request has not been answered yet: it calls again.
  if (GDPRScript::AwaitingConsentAnswer()) return;
  // A caller that comes before the connectivity result (a consent answered quickly) would start
  // a run without the ads network; the result itself calls again.
  if (!internetChecked_) return;
  if (isInitialized) return;
  isInitialized = true;
  try {
    if (remoteDeviceSettings) remoteDeviceSettings->GetJson(jsonDefaultValue);
  } catch (const DeviceSettingsError& e) {
    engine::LogError(std::string("Device settings cannot be read, the ads stay off for this run: ") +
                     e.what());
    return;
  }
  if (!low_memory_subscription_) {
    engine::Ref<AdController> self(this);
    low_memory_subscription_ = services::SubscribeLowMemory([self] {
      if (AdController* c = self.get()) c->OnLowMemory();
    });
  }
  LoadNextSceneMethod();
  if (!AdConstants::GetInternetStatus()) {
    Progress("------ ADS INITIALIZING FAILED -------");
    canShowAds = true;
    isFirstAdsFlowdone = true;
    LoadAds();
    return;
  }
  TestDeviceIds = {"SIMULATOR", android_TestingDeviceId};
  services::RequestConfiguration request;
  request.test_device_ids = TestDeviceIds;
  // The adapters hear the player's own answer: consent where it was given or where the law
  // does not ask, none otherwise (ads then run non-personalised).
  const services::ConsentStatus status = consent.status();
  const bool given = status == services::ConsentStatus::NotRequired ||
                     (status == services::ConsentStatus::Obtained && consent.ConsentGiven());
  TellAdaptersConsent(given);
  request.child_directed = services::RequestConfiguration::ChildDirected::Unspecified;
  services::AdsNetwork& network = services::AdsNetwork::Instance();
  network.SetRequestConfiguration(request);
  engine::Ref<AdController> self(this);
  network.Initialize([self](const std::map<std::string, services::AdapterStatus>& adapters) {
    if (AdController* c = self.get()) c->HandleInitCompleteAction(adapters);
  });
}

void AdController::HandleInitCompleteAction(const std::map<std::string, services::AdapterStatus>& status) {
  for (const auto& [name, s] : status)
    Progress(s.ready ? "------ Adapter: " + name + " is initialized. ------"
                     : "------ Adapter: " + name + " not ready. ------");
  Progress("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------");
  Progress("------ Ads network initialisation complete ------");
  _isInitialized = true;
  LoadAds();
}

void AdController::LoadAds() {
  if (!IsActiveAndEnabled()) {
    engine::LogWarning("AdController.LoadAds: the controller is not active; nothing is loaded");
    return;
  }
  StartTask(WaitAndLogAnalytics(10));
  StartTask(LoadingAds());
}

engine::Task AdController::LoadingAds() {
  if (AdConstants::isLowEndDevice || AdConstants::limitAds) co_return;
  co_await engine::WaitForRealSeconds{2};
  isFirstAdsFlowdone = true;
  canShowAds = true;
  LoadAd(AdType::INTERSTITIAL);
  co_await engine::WaitForRealSeconds{2};
  LoadAd(AdType::STATIC);
  co_await engine::WaitForRealSeconds{2};
}

engine::Task AdController::WaitAndLogAnalytics(float delay) {
  co_await engine::WaitForRealSeconds{delay};
  VeltromaAnalysisManager* analytics = Analytics();
  if (!analytics) co_return;
  analytics->DeviceSettings(DeviceSettingName(deviceSettingMode));
  if (!deviceModel.empty() && !deviceGraphicsMemory.empty())
    analytics->checkGraphicMemory(deviceModel, deviceGraphicsMemory);
}

void AdController::LoadNextSceneMethod() {
  if (loadNextScene) loadNextScene();
}

void AdController::LowDeviceCheck() {
  if (useRemoteConfig) FetchRemoteConfig();
}

void AdController::LimitDevice() { AdConstants::limitAds = true; }
void AdController::unLimitDevice() { AdConstants::limitAds = false; }

void AdController::OnLowMemory() {
  deviceSettingMode = DeviceSetting::TrimMemory;
  Progress("---------Device is on Low Memory Settings---------");
  if (remoteDeviceSettings) remoteDeviceSettings->ApplyLowMemorySettings();
  AdConstants::EnableGC();
  if (low_memory_subscription_) services::UnsubscribeLowMemory(low_memory_subscription_);
  low_memory_subscription_ = 0;
}

void AdController::RaiseLowMemoryWarning() { services::RaiseLowMemoryWarning(); }

void AdController::TimeScaleValue(float val) {
  if (!std::isfinite(val)) {
    engine::LogWarning(
        "AdController.TimeScaleValue: the time scale must be a finite number; it stays as it is");
    return;
  }
  engine::SetTimeScale(val);
}

void AdController::PromptRateMenu(bool ratePopUp) {
  if (!AdConstants::shouldDisplayRateMenu()) return;
  (void)ratePopUp;
  DestroyBannerAd(BannerAdTypes::NATIVE);
  if (reviewDialogMethod) reviewDialogMethod();
}

engine::Task AdController::showingIOSRate(bool) { co_await engine::NextFrame{}; }

void AdController::CheckMyInternet() {
  // A screen starting in the same frame as the controller asks before the controller's own
  // start-up check: that check is about to run, and a second one would answer it "no network".
  if (!started()) return;
  VeltromaInternetAvailability::Network::IsAvailable([](ConnectionResult result) {
    engine::Log(result == ConnectionResult::Working ? "Internet Available" : "Internet Not Available");
  });
}

// ---- remote switches

bool AdController::RemoteFlag(const std::string& key) const {
  const auto& values = services::RemoteConfig::Instance().AllValues();
  auto it = values.find(key);
  return it != values.end() && it->second.BooleanValue();
}
