/*
 * Brings the ads up at the start of a run. OnCreate finds the device settings text and the
 * component that reads it; Start asks for connectivity, and the answer leads to InitializeAdSdk
 * directly or by way of a remote configuration fetch that may replace the text first.
 * InitializeAdSdk applies the settings, passes the player's consent to the adapters and
 * initialises the network, whose answer starts the loading tasks. Answers can arrive after the
 * controller is gone, so callbacks that use this object hold a reference to the owner and test it
 * first.
 */
#include "ads/ad_startup.h"

#include <ctime>
#include <exception>

#include "ads/ad_constants.h"
#include "ads/ad_reports.h"
#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "ads/device_settings_manager.h"
#include "ads/main_thread_dispatcher.h"
#include "ads/part_link.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/display.h"
#include "engine/platform/json_text.h"
#include "engine/scene_file/field_reader.h"
#include "services/ads_network.h"
#include "services/config_file.h"
#include "services/consent.h"
#include "services/device_facts.h"
#include "services/remote_config.h"

namespace engine::scene_file {
// DeviceSettingName looks its names up here, so a mode left out of the table would be reported as
// "NONE".
template <>
struct EnumNames<AdStartup::DeviceSetting> {
  static constexpr std::pair<AdStartup::DeviceSetting, const char*> kNames[] = {
      {AdStartup::DeviceSetting::NONE, "NONE"},
      {AdStartup::DeviceSetting::Device_8_1, "Device_8_1"},
      {AdStartup::DeviceSetting::Device_8_1_LoWMemory, "Device_8_1_LoWMemory"},
      {AdStartup::DeviceSetting::LowMemory, "LowMemory"},
      {AdStartup::DeviceSetting::LowGraphicMemory, "LowGraphicMemory"},
      {AdStartup::DeviceSetting::LowBattery, "LowBattery"},
      {AdStartup::DeviceSetting::TrimMemory, "TrimMemory"}};
};
}  // namespace engine::scene_file

namespace {

using VeltromaInternetAvailability::ConnectionResult;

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
// TellAdaptersConsent walks this table, so an adapter hears about consent only if it has a row
// here.
constexpr MediationAdapter kAdapters[] = {
    {"Brightwave", ConsentForm::VersionedGdprFlag}, {"Kestrel", ConsentForm::BehaviouralData},
    {"Lumen", ConsentForm::HasUserConsent},         {"Orchard", ConsentForm::PlainFlag},
    {"Pinecone", ConsentForm::ConsentMap},          {"Quill", ConsentForm::Metadata},
    {"Tidewater", ConsentForm::ConsentStatus},      {"Vantage", ConsentForm::GdprFlag},
};

// The consent flag is set for each form; the switch adds the version or the keys that some forms
// carry as well. Metadata with a refusal, for example, gives the flag false and the key "consent"
// with the text "false".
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
      // Stays "1" whatever the answer; only the key above changes with it.
      c.keys["gdpr"] = "1";
      break;
    case ConsentForm::Metadata:
      c.keys["consent"] = consent ? "true" : "false";
      break;
    case ConsentForm::ConsentStatus:
      c.keys["status"] = consent ? "consented" : "not_consented";
      break;
    // These forms carry the flag alone. They are listed instead of left to a default, so that a
    // new form stands out as unhandled.
    case ConsentForm::HasUserConsent:
    case ConsentForm::PlainFlag:
    case ConsentForm::GdprFlag:
      break;
  }
  return c;
}

// Drops fractions of a second and writes UTC: 0 gives "1970-01-01 00:00:00 UTC". That is 23
// characters, within the buffer of 32.
std::string TimeText(double unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buffer;
}

}  // namespace

const char* AdStartup::DeviceSettingName(DeviceSetting mode) {
  for (auto& [value, name] : engine::scene_file::EnumNames<DeviceSetting>::kNames)
    if (value == mode) return name;
  return "NONE";
}

AdStartup::AdStartup(engine::Behaviour& owner, AdSettings& settings) : owner_(owner), settings_(settings) {}

void AdStartup::Report(const char* operation, const std::string& name) {
  ad_reports::StartUp(settings_, operation, name);
}

// ---- lifecycle

void AdStartup::OnCreate() {
  // A text set in the scene wins over the file. The copy in defaultFileText_ lets
  // DeviceSettingsSource tell later whether the file's text is still the one in use.
  if (settings_.jsonDefaultValue.empty()) {
    if (std::optional<std::string> text = services::ReadConfigText("device_settings_default.json")) {
      settings_.jsonDefaultValue = defaultFileText_ = *text;
    } else
      engine::LogError("device_settings_default.json is missing: the device settings are empty");
  }
  if (engine::Engine* engine = engine::Engine::Current()) {
    std::string error;
    if (engine::SceneObject* settings =
            engine->Instantiate("RemoteDeviceSettings", owner_.scene_object(), &error))
      remoteDeviceSettings = settings->GetComponent<DeviceSettingsManager>();
    // Also reached when the template was created but holds no DeviceSettingsManager; the owner's
    // scene object then gets the component itself.
    if (!remoteDeviceSettings) {
      engine::LogWarning("RemoteDeviceSettings template unavailable (" + error +
                         "); the device settings live on the controller");
      remoteDeviceSettings = owner_.scene_object()->AddComponent<DeviceSettingsManager>();
    }
  }
  // Still unset when there was no current engine above, as both ways of getting the component need
  // one.
  if (remoteDeviceSettings)
    remoteDeviceSettings->report = [owner = engine::Ref<engine::Behaviour>(&owner_),
                                    this](const std::string& name) {
      if (owner) Report("sendRemoteConfigDeviceAnalytics", name);
    };
}

void AdStartup::Start() {
  engine::platform::SetSleepTimeout(engine::platform::SleepTimeout::NeverSleep);
  // The lambda below holds this reference because `this` alone cannot tell whether the controller
  // still exists when the answer comes.
  engine::Ref<engine::Behaviour> owner(&owner_);
  VeltromaInternetAvailability::Network::IsAvailable([owner, this](ConnectionResult result) {
    if (owner) OnInternetProcessComplete(result);
  });
}

void AdStartup::OnDestroy() {
  // 0 stands for no subscription. OnLowMemory sets it to 0 after giving its subscription up, so
  // the same id is not returned twice.
  if (low_memory_subscription_) services::UnsubscribeLowMemory(low_memory_subscription_);
  low_memory_subscription_ = 0;
}

// ---- start-up

void AdStartup::OnInternetProcessComplete(ConnectionResult result) {
  // Must be set before either branch below: InitializeAdSdk returns without doing anything while
  // it is false.
  internetChecked_ = true;
  settings_.Progress(result == ConnectionResult::Working ? "------Internet Available------"
                                                         : "------No Internet Available------");
  AdState::Get().shouldShowRateMenu = AdState::Get().isInternetAvaialble;
  // Has to exist before InitializeAdSdk, which queues the network's answer through it.
  MainThreadDispatcher::EnsureExists();
  if (settings_.useRemoteConfig)
    FetchRemoteConfig();
  else
    InitializeAdSdk();
}

void AdStartup::FetchRemoteConfig() {
  // Covers only the start of the fetch; how the fetch ended is dealt with in FetchComplete, which
  // has its own handler.
  try {
    FetchDataAsync();
  } catch (const std::exception& e) {
    engine::LogError(std::string("Remote configuration fetch failed to start: ") + e.what());
  }
}

void AdStartup::FetchDataAsync() {
  settings_.Progress("------ Fetching remote configuration ------");
  std::shared_ptr<services::FetchTask> task = services::RemoteConfig::Instance().FetchAsync(0);
  engine::Ref<engine::Behaviour> owner(&owner_);
  // The lambda holds a share of the task, so the task outlives this function.
  task->ContinueWithOnMainThread([owner, this, task](const services::FetchTask& done) {
    if (owner) FetchComplete(done);
  });
}

// Looks at two results in turn. The task tells how this request ended, which goes only into a
// report and the log; the configuration's own last fetch status then decides what happens. A
// cancelled task whose last status is Success therefore reports FETCH_CANCELED and still goes on
// to read the keys.
void AdStartup::FetchComplete(const services::FetchTask& task) {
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
        // Captures nothing but the time, by value, so it needs no owner check.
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
        // The ads start with the text jsonDefaultValue already holds; the reason for the failure
        // is reported afterwards, from the copy in info.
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

// Copies the remote values, shows them to the handler in AdState, then picks at most one of them
// as the device settings. An exception on the way is logged and does not stop the start:
// InitializeAdSdk is called with whatever text jsonDefaultValue holds by then.
void AdStartup::FetchKeysFromRemoteConfig() {
  try {
    // LowDeviceCheck can fetch again, and keys of an earlier fetch must not linger.
    fetchValue.clear();
    for (const auto& [key, value] : services::RemoteConfig::Instance().AllValues())
      fetchValue[key] = value.text;
    RemoteConfigSuccess(fetchValue);
    // The device settings come from the key named remoteConfigJsonVariablsName, or else the
    // first key contained in that name whose value is a JSON object: another key that happens
    // to be part of the name (such as "Json") is no device settings and must not turn the ads
    // off for the run.
    const std::string& name = settings_.remoteConfigJsonVariablsName;
    const auto is_settings = [](const std::string& text) {
      return engine::platform::ParseJsonText(text).is_object();
    };
    auto chosen = fetchValue.end();
    if (!name.empty()) {
      // The key with the full name is taken as it is, without the JSON test that partial matches
      // go through.
      auto exact = fetchValue.find(name);
      if (exact != fetchValue.end()) chosen = exact;
      // Runs only without an exact match, in the sorted order of the map. With the name
      // "DeviceJsonV2" and the keys "Device" (value 5) and "Json" (value {}), "Device" comes first
      // but is no object and only earns a warning; "Json" is then chosen and ends the loop.
      for (auto it = fetchValue.begin(); chosen == fetchValue.end() && it != fetchValue.end(); ++it) {
        // An empty key would count as part of any name, so it is passed over.
        if (it->first.empty() || name.find(it->first) == std::string::npos) continue;
        if (is_settings(it->second))
          chosen = it;
        else
          engine::LogWarning("Remote configuration: \"" + it->first +
                             "\" is not device settings (no JSON object)");
      }
    }
    if (chosen != fetchValue.end()) {
      // The text and its key are remembered so that DeviceSettingsSource can name the key if the
      // settings cannot be read.
      settings_.jsonDefaultValue = remoteSettingsText_ = chosen->second;
      remoteSettingsKey_ = chosen->first;
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("Remote configuration keys: ") + e.what());
  }
  Report("sendRemoteConfigDeviceAnalytics", "ONLINE_JSON");
  engine::Log(
      AdConstants::Colorize("Remote configuration loaded: using the online device JSON", "Green", true));
  InitializeAdSdk();
}

// Called before the device settings are chosen, with the values of all keys. A std::exception
// thrown by the handler is caught in FetchKeysFromRemoteConfig and skips that choice.
void AdStartup::RemoteConfigSuccess(const std::map<std::string, std::string>& values) {
  if (AdState::Get().onRemoteConfigSuccess) AdState::Get().onRemoteConfigSuccess(values);
}

void AdStartup::TellAdaptersConsent(bool consent) {
  services::AdsNetwork& network = services::AdsNetwork::Instance();
  for (const MediationAdapter& a : kAdapters) network.SetAdapterConsent(a.name, ConsentIn(a.form, consent));
}

// Compares texts instead of trusting a flag, so the answer stays right if jsonDefaultValue is
// replaced later. The remote value is tested first: if it equals the file's text, the remote key
// is named.
std::string AdStartup::DeviceSettingsSource() const {
  if (!remoteSettingsKey_.empty() && settings_.jsonDefaultValue == remoteSettingsText_)
    return "the remote value \"" + remoteSettingsKey_ + "\"";
  if (!defaultFileText_.empty() && settings_.jsonDefaultValue == defaultFileText_)
    return "device_settings_default.json";
  return "the controller's jsonDefaultValue";
}

// May be called several times: after the connectivity result, after a fetch and after a consent
// answer. The checks on consent and connectivity return before isInitialized is set, so a later
// call can still go through; once it is set, further calls end at that check.
void AdStartup::InitializeAdSdk() {
  AdState& state = AdState::Get();
  services::ConsentInformation& consent = services::ConsentInformation::Instance();
  if (consent.status() == services::ConsentStatus::Required) return;
  // The start sequence's consent request has not been answered yet: it calls again.
  if (state.awaitingConsentAnswer) return;
  // A caller that comes before the connectivity result (a consent answered quickly) would start
  // a run without the ads network; the result itself calls again.
  if (!internetChecked_) return;
  if (state.isInitialized) return;
  // Set before the work, so that a call made from inside it, such as from the loadNextScene
  // handler, cannot start it twice. It stays set when the settings cannot be read, so the start is
  // not tried again.
  state.isInitialized = true;
  try {
    if (remoteDeviceSettings) remoteDeviceSettings->GetJson(settings_.jsonDefaultValue);
  } catch (const DeviceSettingsError& e) {
    engine::LogError("Device settings (" + DeviceSettingsSource() +
                     ") cannot be read, the ads stay off for this run: " + e.what());
    return;
  }
  if (!low_memory_subscription_) {
    engine::Ref<engine::Behaviour> owner(&owner_);
    low_memory_subscription_ = services::SubscribeLowMemory([owner, this] {
      if (owner) OnLowMemory();
    });
  }
  // Asked for ahead of the network's set-up, so the scene change does not wait for the adapters to
  // answer.
  LoadNextSceneMethod();
  // Offline the network is not initialised. Showing is allowed at once, even where LoadingAds
  // would stop at its first check, and LoadAds runs without waiting for an answer.
  if (!AdConstants::GetInternetStatus()) {
    settings_.Progress("------ ADS INITIALIZING FAILED -------");
    CallLink(links_.allowShowing);
    LoadAds();
    return;
  }
  state.TestDeviceIds = {"SIMULATOR", settings_.android_TestingDeviceId};
  services::RequestConfiguration request;
  request.test_device_ids = state.TestDeviceIds;
  // The adapters hear the player's own answer: consent where it was given or where the law
  // does not ask, none otherwise (ads then run non-personalised).
  const services::ConsentStatus status = consent.status();
  // Obtained with a refusal gives false, and so does any status other than these two; Required has
  // already returned at the top.
  const bool given = status == services::ConsentStatus::NotRequired ||
                     (status == services::ConsentStatus::Obtained && consent.ConsentGiven());
  // Comes before Initialize, so the answer is already set when the network starts up.
  TellAdaptersConsent(given);
  request.child_directed = services::RequestConfiguration::ChildDirected::Unspecified;
  services::AdsNetwork& network = services::AdsNetwork::Instance();
  network.SetRequestConfiguration(request);
  engine::Ref<engine::Behaviour> owner(&owner_);
  // The network may answer on its own thread: the answer is handed to the main thread before it
  // touches the controller (LoadAds starts tasks).
  network.Initialize([owner, this](const std::map<std::string, services::AdapterStatus>& adapters) {
    // The map is copied into the queued lambda because the reference is only sure to be valid
    // during the callback. The owner is tested inside that lambda, on the main thread, right
    // before it is used.
    MainThreadDispatcher::Enqueue([owner, this, adapters] {
      if (owner) HandleInitCompleteAction(adapters);
    });
  });
}

void AdStartup::HandleInitCompleteAction(const std::map<std::string, services::AdapterStatus>& status) {
  for (const auto& [name, s] : status)
    settings_.Progress(s.ready ? "------ Adapter: " + name + " is initialized. ------"
                               : "------ Adapter: " + name + " not ready. ------");
  settings_.Progress("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------");
  settings_.Progress("------ Ads network initialisation complete ------");
  // Differs from isInitialized, which marks that the start was begun: this one marks that the
  // network has answered, even if some adapters are not ready. Set before LoadAds, so the loads it
  // leads to already find it true.
  AdState::Get()._isInitialized = true;
  LoadAds();
}

void AdStartup::LoadAds() {
  if (!owner_.IsActiveAndEnabled()) {
    engine::LogWarning("AdController.LoadAds: the controller is not active; nothing is loaded");
    return;
  }
  // The two tasks run side by side. Loading asks for the interstitial after 2 s and the static ad
  // after 4 s, and ends at 6 s; the analytics report follows at 10 s.
  owner_.StartTask(WaitAndLogAnalytics(10));
  owner_.StartTask(LoadingAds());
}

engine::Task AdStartup::LoadingAds() {
  // Tested once, before the first wait. A limited device gets neither the permission to show nor a
  // load from here.
  if (AdState::Get().isLowEndDevice || AdState::Get().limitAds) co_return;
  co_await engine::WaitForRealSeconds{2};
  CallLink(links_.allowShowing);
  CallLink(links_.loadAd, services::AdType::INTERSTITIAL);
  co_await engine::WaitForRealSeconds{2};
  CallLink(links_.loadAd, services::AdType::STATIC);
  co_await engine::WaitForRealSeconds{2};
}

engine::Task AdStartup::WaitAndLogAnalytics(float delay) {
  co_await engine::WaitForRealSeconds{delay};
  // Looked up after the wait, not before it, since the manager may have come or gone meanwhile.
  VeltromaAnalysisManager* analytics = settings_.Analytics();
  if (!analytics) co_return;
  // Reads the mode as it is now, so a low memory warning during the wait is reported as
  // "TrimMemory".
  analytics->DeviceSettings(DeviceSettingName(deviceSettingMode));
  if (!deviceModel.empty() && !deviceGraphicsMemory.empty())
    analytics->checkGraphicMemory(deviceModel, deviceGraphicsMemory);
}

void AdStartup::LoadNextSceneMethod() {
  if (AdState::Get().loadNextScene) AdState::Get().loadNextScene();
}

void AdStartup::LowDeviceCheck() {
  // Once the ads are initialised, another fetch refreshes the stored values and makes its reports,
  // but InitializeAdSdk returns early and does not set the ads up again.
  if (settings_.useRemoteConfig) FetchRemoteConfig();
}

// Counts for a LoadingAds that starts later; one that is past its first check carries on.
void AdStartup::LimitDevice() { AdState::Get().limitAds = true; }
void AdStartup::unLimitDevice() { AdState::Get().limitAds = false; }

// Answers one warning only: it gives up the subscription at the end, so later warnings do not
// repeat the work.
void AdStartup::OnLowMemory() {
  deviceSettingMode = DeviceSetting::TrimMemory;
  settings_.Progress("---------Device is on Low Memory Settings---------");
  if (remoteDeviceSettings) remoteDeviceSettings->ApplyLowMemorySettings();
  AdConstants::EnableGC();
  if (low_memory_subscription_) services::UnsubscribeLowMemory(low_memory_subscription_);
  low_memory_subscription_ = 0;
}

// Goes through the service and not straight to OnLowMemory, so this object reacts only while it is
// subscribed.
void AdStartup::RaiseLowMemoryWarning() { services::RaiseLowMemoryWarning(); }

void AdStartup::CheckMyInternet() {
  // A screen starting in the same frame as the controller asks before the controller's own
  // start-up check: that check is about to run, and a second one would answer it "no network".
  if (!owner_.started()) return;
  // The lambda only logs and captures nothing, so it can run after the controller is gone.
  VeltromaInternetAvailability::Network::IsAvailable([](ConnectionResult result) {
    engine::Log(result == ConnectionResult::Working ? "Internet Available" : "Internet Not Available");
  });
}
