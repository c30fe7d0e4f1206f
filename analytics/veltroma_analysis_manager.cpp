/*
 * Turns game and ad calls into an event name with text pairs and hands them to one of two
 * services. Most calls go through Route, which picks the built-in or the cloud form by
 * `analyticsType`; the fixed-channel ones call SendCloud or AddEngineEvent directly and ignore
 * that setting. Paid impressions take a path of their own, because their cloud form adds to a
 * stored revenue cache, which the manager also saves from Update and OnDestroy. `Instance`,
 * `isFirstTime` and `sendAdPaidEvents` are static, so they are shared by successive managers.
 */
#include "analytics/veltroma_analysis_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/application.h"
#include "engine/scene_file/field_reader.h"
#include "services/analytics/analytics_services.h"

namespace {

const std::string& AppVersion() { return engine::platform::Application().version; }

void NoAnalytics() { engine::Log("No analytics sent"); }

}  // namespace

void VeltromaAnalysisManager::OnCreate() {
  // The newest manager is the one in use; every scene that can start the game carries one, so
  // the one it replaces goes, and persistent managers do not pile up with each scene load.
  if (VeltromaAnalysisManager* older = Instance.get(); older && older != this)
    engine::Destroy(older->scene_object());
  Instance = this;
  // Only the manager's own object persists: placed under a group (the Analytics template, whose
  // session timer must stay with its scene), it first becomes a root of its own. The group's
  // creation walk goes by index, so the manager is best its group's last child.
  engine::SceneObject* object = scene_object();
  if (object->parent()) object->SetParent(nullptr);
  object->DontDestroyOnLoad();
}

void VeltromaAnalysisManager::OnDestroy() {
  // The manager goes when the program ends (or a newer one replaces it): what the revenue
  // caches gained since the last write goes to the file now.
  analytics::SaveRevenueCaches();
  // A replaced manager may be destroyed after its successor has taken `Instance`; the test keeps
  // it from clearing the newer reference.
  if (Instance == this) Instance = engine::Ref<VeltromaAnalysisManager>();
}

void VeltromaAnalysisManager::Update() { analytics::SaveRevenueCachesIfDue(); }

namespace {
// One debug-log line per event sent, "Analytics: Name (key = value, ...)", kept short.
template <class Pairs>
void LogSent(const std::string& name, const Pairs& params) {
  // Only the log line is cut: a name of 100 characters is logged as its first 64 but sent whole.
  std::string line = "Analytics: " + name.substr(0, 64);
  if (!params.empty()) {
    line += " (";
    for (size_t i = 0; i < params.size(); ++i) {
      if (i) line += ", ";
      line += params[i].first.substr(0, 64) + " = " + params[i].second.substr(0, 64);
    }
    line += ")";
  }
  engine::Log(line);
}
}  // namespace

bool VeltromaAnalysisManager::SendCloud(const std::string& name,
                                        const std::vector<std::pair<std::string, std::string>>& params) {
  // Logged before the attempt, so a failed send shows this line followed by the warning below.
  LogSent(name, params);
  try {
    std::vector<services::analytics::Parameter> list;
    list.reserve(params.size());
    for (const auto& [key, value] : params) list.push_back({key, value});
    services::analytics::Cloud().LogEvent(name, list);
    // True means only that LogEvent returned without throwing; GameVersion relies on this to
    // decide whether to try again.
    return true;
  } catch (const std::exception& e) {
    engine::LogWarning("Cloud analytics event \"" + name.substr(0, 64) + "\" not sent: " + e.what());
    return false;
  }
}

// Copies the pairs into the service's own dictionary type and keeps their order. A result other
// than Ok is logged as its number and not returned, so callers cannot react to it.
void VeltromaAnalysisManager::AddEngineEvent(const std::string& EventName, const EngineDictionary& data) {
  LogSent(EventName, data);
  services::analytics::EngineAnalytics::Dictionary dict;
  dict.reserve(data.size());
  for (const auto& [key, value] : data) dict.emplace_back(key, value);
  const auto result = services::analytics::BuiltIn().CustomEvent(EventName, dict);
  if (result != services::analytics::AnalyticsResult::Ok)
    engine::Log("Built-in analytics event \"" + EventName.substr(0, 64) + "\" answered " +
                std::to_string(static_cast<int>(result)));
}

// One event to the channel this manager is set to: the built-in channel and the cloud name
// their events differently.
void VeltromaAnalysisManager::Route(const std::string& engine_name, const EngineDictionary& engine_data,
                                    const std::string& cloud_name, const EngineDictionary& cloud_params) {
  // Callers build both forms before this choice, and the unused one is dropped. SOCIAL sends
  // nothing and logs nothing, while NONE leaves a log line.
  switch (analyticsType) {
    case AnalyticsType::ENGINE:
      AddEngineEvent(engine_name, engine_data);
      break;
    case AnalyticsType::CLOUD:
      SendCloud(cloud_name, cloud_params);
      break;
    case AnalyticsType::SOCIAL:
      break;
    case AnalyticsType::NONE:
      NoAnalytics();
      break;
  }
}

void VeltromaAnalysisManager::AdAnalysis(const std::string& adType) {
  // The built-in form uses the app version as the key: version 1.2 and type "Banner" give {"1.2":
  // "Banner"}, while the cloud gets {"Ads": "Banner"}.
  Route("Ads_Analysis", {{AppVersion(), adType}}, "Ads_Analysis", {{"Ads", adType}});
  // The version event rides along with ad events until one send succeeds. It goes to the cloud
  // even when `analyticsType` is ENGINE or NONE.
  if (isFirstTime) GameVersion();
}

void VeltromaAnalysisManager::miniEvents(const std::string& eventType) {
  Route("Mini_Events", {{"Events", eventType}}, "Mini_Events", {{"Events", eventType}});
}

void VeltromaAnalysisManager::DeviceSettings(const std::string& Analysis) {
  Route("Device_Settings", {{"Type", Analysis}}, "Device_Settings", {{"Device_Type", Analysis}});
}

void VeltromaAnalysisManager::LevelEvent(const char* engine_name, const char* cloud_key,
                                         const std::string& level) {
  // The built-in channel tells outcomes apart by event name, the cloud by parameter key.
  // Completing level "7" gives level_complete {"level_index": "7"} or Levels {"Completed": "7"}.
  Route(engine_name, {{"level_index", level}}, "Levels", {{cloud_key, level}});
}

void VeltromaAnalysisManager::LevelStartAnalysis(const std::string& level) {
  LevelEvent("level_start", "Started", level);
}
void VeltromaAnalysisManager::LevelCompleteAnalysis(const std::string& level) {
  LevelEvent("level_complete", "Completed", level);
}
void VeltromaAnalysisManager::LevelWinAnalysis(const std::string& level) {
  // The capital letter is part of the name sent, unlike in "level_start"; changing it would report
  // under a different event name.
  LevelEvent("level_Win", "Win", level);
}
void VeltromaAnalysisManager::LevelLoseAnalysis(const std::string& level) {
  LevelEvent("level_Lose", "Lose", level);
}

void VeltromaAnalysisManager::PaidAdAnalytics(const std::string& adString,
                                              const analytics::ResponseInfo& info,
                                              const analytics::AdValue& args, const void* t) {
  (void)t;
  // The first test is needed because calling an empty std::function throws. Returning here also
  // keeps the impression out of the revenue cache, so it is not counted later when the switch is
  // back on.
  if (sendAdPaidEvents && !sendAdPaidEvents()) return;
  // Route cannot serve here: the cloud case accumulates revenue and may send nothing for this
  // impression, while the built-in case reports each one at once.
  switch (analyticsType) {
    case AnalyticsType::ENGINE:
      // The value stays in micro-units: 2500 is sent as "2500" and means 0.0025 of the currency.
      AddEngineEvent("paid_ad_impressions",
                     {{"valueMicros", std::to_string(args.Value)},
                      {"currency", args.CurrencyCode.value_or("")},
                      {"precision", args.Precision ? analytics::PrecisionName(*args.Precision) : ""},
                      {"network", info.MediationAdapterClassName.value_or("")}});
      break;
    case AnalyticsType::CLOUD:
      analytics::AccumulatePaidAdRevenue(adString, info, args);
      break;
    case AnalyticsType::SOCIAL:
      break;
    case AnalyticsType::NONE:
      NoAnalytics();
      break;
  }
}

// The text itself becomes the event name, with no parameters.
void VeltromaAnalysisManager::CustomEvent(const std::string& text) { SendCloud(text, {}); }

void VeltromaAnalysisManager::GameVersion() {
  // The flag is cleared only on success, so a failed send is tried again at the next AdAnalysis.
  // The flag is not checked here: a direct call sends the event again. Version 1.2 is sent as
  // "V_1.2".
  if (SendCloud("Game_Version", {{"Version", "V_" + AppVersion()}})) isFirstTime = false;
}

void VeltromaAnalysisManager::checkGraphicMemory(const std::string& deviceModel,
                                                 const std::string& DeviceGraphicsMemory) {
  SendCloud("Graphic_Memory", {{"Device_Info_Memory", deviceModel + "_" + DeviceGraphicsMemory}});
}

void VeltromaAnalysisManager::AdStates(const std::string& adType) {
  // Uses the built-in service even when `analyticsType` is CLOUD or NONE, again with the app
  // version as the key.
  AddEngineEvent("Ads_States", {{AppVersion(), adType}});
}

void VeltromaAnalysisManager::CrossPromoAds(const std::string& adType, const std::string& status) {
  // Type and status share one value: "Banner" and "Shown" become "Banner_Shown" under the app
  // version.
  AddEngineEvent("CrossPromotions", {{AppVersion(), adType + "_" + status}});
}

void VeltromaAnalysisManager::sendRemoteConfigAnalytics(const std::string& eventName) { (void)eventName; }

void VeltromaAnalysisManager::sendRemoteConfigDeviceAnalytics(const std::string& eventName) {
  (void)eventName;
}

void RegisterAnalysisManagerType() {
  using M = VeltromaAnalysisManager;
  // The quoted names are separate from the C++ ones, so renaming a method does not rename its
  // operation. Each operation listed takes one text or nothing; methods with more arguments, such
  // as PaidAdAnalytics and CrossPromoAds, are not registered.
  engine::scene_file::RegisterComponent<M>()
      .Op("AdAnalysis", &M::AdAnalysis)
      .Op("miniEvents", &M::miniEvents)
      .Op("DeviceSettings", &M::DeviceSettings)
      .Op("LevelStartAnalysis", &M::LevelStartAnalysis)
      .Op("LevelCompleteAnalysis", &M::LevelCompleteAnalysis)
      .Op("LevelWinAnalysis", &M::LevelWinAnalysis)
      .Op("LevelLoseAnalysis", &M::LevelLoseAnalysis)
      .Op("CustomEvent", &M::CustomEvent)
      .Op("GameVersion", &M::GameVersion)
      .Op("AdStates", &M::AdStates)
      .Op("sendRemoteConfigAnalytics", &M::sendRemoteConfigAnalytics)
      .Op("sendRemoteConfigDeviceAnalytics", &M::sendRemoteConfigDeviceAnalytics);
}
