// The analytics facade designers place in a scene: it turns game and ad events into events of
// the cloud analytics service and of the built-in one. `analyticsType` routes most operations
// to one of them (or to none); CustomEvent, GameVersion and checkGraphicMemory always use the
// cloud service. Cloud sends are guarded: a failure is logged and the operation returns.
//
// Callers: the ad layer through `Instance` (checking it first) and the game's screens through
// the ad controller's link to this behaviour. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analytics/paid_ad_analytics.h"
#include "engine/core/behaviour.h"
#include "engine/scene_file/reflect.h"

enum class AnalyticsType : int32_t { ENGINE = 0, CLOUD = 1, SOCIAL = 2, NONE = 3 };

template <>
struct engine::scene_file::EnumNames<AnalyticsType> {
  static constexpr std::pair<AnalyticsType, const char*> kNames[] = {{AnalyticsType::ENGINE, "ENGINE"},
                                                                     {AnalyticsType::CLOUD, "CLOUD"},
                                                                     {AnalyticsType::SOCIAL, "SOCIAL"},
                                                                     {AnalyticsType::NONE, "NONE"}};
};

class VeltromaAnalysisManager : public engine::Behaviour {
  SW_COMPONENT(VeltromaAnalysisManager)

  // The most recently created manager (empty when none exists or it was destroyed).
  inline static engine::Ref<VeltromaAnalysisManager> Instance;
  // The ad controller's "send paid-ad events" switch; PaidAdAnalytics does nothing while it
  // answers false. Unset: on.
  inline static std::function<bool()> sendAdPaidEvents;

  // "Game_Version" has not been sent successfully yet in this process.
  inline static bool isFirstTime = true;
  AnalyticsType analyticsType = AnalyticsType::ENGINE;

  template <class V>
  void Fields(V& v) {
    v("analyticsType", analyticsType);
  }

  void OnCreate() override;
  void OnDestroy() override;
  // Writes the revenue caches' changes to the preference store's file when they are due.
  void Update() override;

  // ---- routed by analyticsType
  void AdAnalysis(const std::string& adType);
  void miniEvents(const std::string& eventType);
  void DeviceSettings(const std::string& Analysis);
  void LevelStartAnalysis(const std::string& level);
  void LevelCompleteAnalysis(const std::string& level);
  void LevelWinAnalysis(const std::string& level);
  void LevelLoseAnalysis(const std::string& level);
  // `t` is accepted and not used (callers pass none).
  void PaidAdAnalytics(const std::string& adString, const analytics::ResponseInfo& info,
                       const analytics::AdValue& args, const void* t = nullptr);

  // ---- fixed channel
  void CustomEvent(const std::string& text);
  void GameVersion();
  void checkGraphicMemory(const std::string& deviceModel, const std::string& DeviceGraphicsMemory);
  void AdStates(const std::string& adType);
  void CrossPromoAds(const std::string& adType, const std::string& status);
  void sendRemoteConfigAnalytics(const std::string& eventName);
  void sendRemoteConfigDeviceAnalytics(const std::string& eventName);

  using EngineDictionary = std::vector<std::pair<std::string, std::string>>;
  // Sends a built-in analytics event (not guarded: the service answers with a result code).
  void AddEngineEvent(const std::string& EventName, const EngineDictionary& data);

 private:
  // A cloud event with text parameters, guarded; true when it was accepted.
  bool SendCloud(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params);
  void Route(const std::string& engine_name, const EngineDictionary& engine_data,
             const std::string& cloud_name, const EngineDictionary& cloud_params);
  // The level events: built-in `engine_name` {"level_index" -> level}, cloud "Levels" (`cloud_key` = level).
  void LevelEvent(const char* engine_name, const char* cloud_key, const std::string& level);
};

// Registers the analytics layer's component types.
void RegisterAnalysisManagerType();
