// Start-up and consent, the first part of the ad controller: once per run
//   first frame -> connectivity check -> remote configuration (optional)
//   -> InitializeAdSdk (device classification, consent to the mediation adapters, the ads
//   network) -> network ready -> LoadAds: interstitial requested after 2 s, static after 4 s,
//   device report after 10 s.
// Also the device limits and the low-memory reaction. It starts no ad itself: what it loads
// goes through the links the controller wires to the full-screen formats.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "ads/connectivity.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "services/ad_types.h"

namespace engine {
class Behaviour;
}
namespace services {
class FetchTask;
struct AdapterStatus;
}  // namespace services
struct AdSettings;
class DeviceSettingsManager;

class AdStartup {
 public:
  enum class DeviceSetting : int {
    NONE = 0,
    Device_8_1 = 1,
    Device_8_1_LoWMemory = 2,
    LowMemory = 3,
    LowGraphicMemory = 4,
    LowBattery = 5,
    TrimMemory = 6
  };
  static const char* DeviceSettingName(DeviceSetting mode);

  // What start-up hands on, wired by the controller.
  struct Links {
    std::function<void(services::AdType)> loadAd;  // request one format
    std::function<void()> allowShowing;            // the first load flow is over: ads may show
  };

  AdStartup(engine::Behaviour& owner, AdSettings& settings);
  void Wire(Links links) { links_ = std::move(links); }

  // The controller's lifecycle.
  void OnCreate();  // the device-settings record and its component
  void Start();     // the connectivity check
  void OnDestroy();

  void OnInternetProcessComplete(VeltromaInternetAvailability::ConnectionResult result);
  void FetchRemoteConfig();
  void FetchDataAsync();
  void FetchComplete(const services::FetchTask& task);
  void FetchKeysFromRemoteConfig();
  void RemoteConfigSuccess(const std::map<std::string, std::string>& values);
  void InitializeAdSdk();
  void HandleInitCompleteAction(const std::map<std::string, services::AdapterStatus>& status);
  void LoadAds();
  engine::Task LoadingAds();
  engine::Task WaitAndLogAnalytics(float delay);
  void LoadNextSceneMethod();
  void LowDeviceCheck();
  void LimitDevice();
  void unLimitDevice();
  void OnLowMemory();
  void RaiseLowMemoryWarning();
  void CheckMyInternet();

  engine::Ref<DeviceSettingsManager> remoteDeviceSettings;
  std::map<std::string, std::string> fetchValue;
  // Where jsonDefaultValue came from, named in the error when it cannot be read.
  std::string DeviceSettingsSource() const;
  std::string remoteSettingsKey_, remoteSettingsText_, defaultFileText_;
  DeviceSetting deviceSettingMode = DeviceSetting::NONE;
  std::string deviceModel, deviceGraphicsMemory;  // nothing fills them

 private:
  void Report(const char* operation, const std::string& name);
  void TellAdaptersConsent(bool consent);

  engine::Behaviour& owner_;
  AdSettings& settings_;
  Links links_;
  bool internetChecked_ = false;  // OnInternetProcessComplete has run
  int low_memory_subscription_ = 0;
};
