// The one advertising behaviour of the game: lives on a scene object of the first scene, is
// kept across scene loads and is reached through AdController::instance. This file covers how
// it comes up, once per run:
//   creation -> first frame -> connectivity check -> remote configuration (optional)
//   -> InitializeAdSdk (device classification, consent to the mediation adapters, the ads
//   network) -> network ready -> LoadAds: interstitial requested after 2 s, static after 4 s,
//   device report after 10 s.
// Also the remote switches of every ad placement, the low-memory reaction and focus changes.
// Every step runs on the main thread; answers of the services come back through the
// main-thread dispatcher.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/connectivity.h"
#include "engine/core/behaviour.h"

class DeviceSettingsManager;
class VeltromaAnalysisManager;
namespace services {
class FetchTask;
class FullScreenAd;
struct AdapterStatus;
}  // namespace services

class AdController : public engine::Behaviour {
  SW_COMPONENT(AdController)

  enum class AdType : int {
    STATIC = 0,
    INTERSTITIAL = 1,
    REWARDED = 2,
    REWARDED_INTERSTITIAL = 3,
    OPEN_AD = 4
  };
  enum class BannerAdTypes : int { BANNER = 0, ADAPTIVE = 1, NATIVE = 2 };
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

  // ---- settings (scene data)
  std::string ANDROID_AppID, IOS_AppID;
  std::string ANDROID_Banner, ANDROID_NativeBanner, ANDROID_Static, ANDROID_Interstitial, ANDROID_Rewarded,
      ANDROID_Rewarded_Interstitial, ANDROID_OPEN_ADS;
  std::string IOS_Banner, IOS_NativeBanner, IOS_Static, IOS_Interstitial, IOS_Rewarded,
      IOS_Rewarded_Interstitial, IOS_OPEN_ADS;
  bool showAndroidIds = true, showIOSIds = false, showTestingSettings = false, showBannerSettings = false,
       showRewardedAdsSettings = false;
  std::string android_TestingDeviceId, ios_TestingDeviceId;
  bool showLogs = true;
  bool useRemoteConfig = false;
  std::string remoteConfigJsonVariablsName;
  // The device-settings record; when the scene leaves it empty it is read from
  // "device_settings_default.json" (content/, overridable in the data folder) on creation.
  std::string jsonDefaultValue;
  bool Active_DontdestroyOnLoad = true;
  bool showAdsOnBecomeActive = true;
  int staticAdCount = 1;
  float delayForGaveReward = 0.25f, delayForNoReward = 0.25f;
  bool sendAdPaidEvents = false;
  bool showCrossPromotions = false, showBannerBackground = false;
  engine::Ref<VeltromaAnalysisManager> analyticsHandler;
  DeviceSetting deviceSettingMode = DeviceSetting::NONE;

  // ---- run-time
  engine::Ref<DeviceSettingsManager> remoteDeviceSettings;
  std::map<std::string, std::string> fetchValue;
  bool canShowAds = false;
  bool isFirstAdsFlowdone = false;
  std::string deviceModel, deviceGraphicsMemory;  // nothing fills them
  static constexpr double TIMEOUT = 4 * 3600.0;   // app-open ad lifetime, seconds

  // ---- statics
  static AdController* instance();
  static inline bool isInitialized = false;
  static inline std::optional<bool> _isInitialized;
  static inline std::string androidID, iosId;
  static inline std::vector<std::string> TestDeviceIds;  // given to the network at initialisation
  // Events raised when they have a subscriber.
  static inline std::function<void(const std::map<std::string, std::string>&)> onRemoteConfigSuccess;
  static inline std::function<void()> loadNextScene;
  static inline std::function<void()> reviewDialogMethod;
  // The program hears here when a controller becomes the instance and when it goes (null).
  static inline std::function<void(AdController*)> instanceChanged;
  // Every analytics report of start-up, (operation, name), before it goes to the manager.
  static inline std::function<void(const std::string&, const std::string&)> reportObserver;
  // Back to a fresh process (tests).
  static void ResetStatics();

  // ---- lifecycle
  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
  void OnFocusChanged(bool has_focus) override;

  // ---- start-up and configuration
  void OnInternetProcessComplete(VeltromaInternetAvailability::ConnectionResult result);
  void FetchRemoteConfig();
  void FetchDataAsync();
  void FetchComplete(const services::FetchTask& task);
  void FetchKeysFromRemoteConfig();
  void RemoteConfigSuccess(const std::map<std::string, std::string>& values);
  std::string getJsonRemoteConfigValue() const { return jsonDefaultValue; }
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
  void TimeScaleValue(float val);
  std::string GetAndroidAppId() const { return androidID; }
  std::string GetIOSAppId() const { return iosId; }
  void SetAdSdkIds() {}
  void RateUSINAPP() {}
  void PromptRateMenu(bool ratePopUp);
  engine::Task showingIOSRate(bool ratePopUp);
  bool CanShowLogs() const { return showLogs; }
  void CheckMyInternet();
  // The platform's low-memory warning, raised by hand (scripts, tests).
  void RaiseLowMemoryWarning();

  // ---- remote switches and preloading
  // A remote-configuration key read as a boolean; absent keys read false.
  bool RemoteFlag(const std::string& key) const;
  void LoadAd(AdType type);
  void RequestStatic();
  void RequestInterstitial();
  bool IsStaticAdAvailable() const;
  bool IsInterstitialAdAvailable() const;
  void ShowAd(AdType type);

  template <class V>
  void Fields(V& v) {
    v("ANDROID_AppID", ANDROID_AppID);
    v("IOS_AppID", IOS_AppID);
    v("ANDROID_Banner", ANDROID_Banner);
    v("ANDROID_NativeBanner", ANDROID_NativeBanner);
    v("ANDROID_Static", ANDROID_Static);
    v("ANDROID_Interstitial", ANDROID_Interstitial);
    v("ANDROID_Rewarded", ANDROID_Rewarded);
    v("ANDROID_Rewarded_Interstitial", ANDROID_Rewarded_Interstitial);
    v("ANDROID_OPEN_ADS", ANDROID_OPEN_ADS);
    v("IOS_Banner", IOS_Banner);
    v("IOS_NativeBanner", IOS_NativeBanner);
    v("IOS_Static", IOS_Static);
    v("IOS_Interstitial", IOS_Interstitial);
    v("IOS_Rewarded", IOS_Rewarded);
    v("IOS_Rewarded_Interstitial", IOS_Rewarded_Interstitial);
    v("IOS_OPEN_ADS", IOS_OPEN_ADS);
    v("showAndroidIds", showAndroidIds);
    v("showIOSIds", showIOSIds);
    v("showTestingSettings", showTestingSettings);
    v("showBannerSettings", showBannerSettings);
    v("showRewardedAdsSettings", showRewardedAdsSettings);
    v("android_TestingDeviceId", android_TestingDeviceId);
    v("ios_TestingDeviceId", ios_TestingDeviceId);
    v("showLogs", showLogs);
    v("useRemoteConfig", useRemoteConfig);
    v("remoteConfigJsonVariablsName", remoteConfigJsonVariablsName);
    v("jsonDefaultValue", jsonDefaultValue);
    v("Active_DontdestroyOnLoad", Active_DontdestroyOnLoad);
    v("showAdsOnBecomeActive", showAdsOnBecomeActive);
    v("staticAdCount", staticAdCount);
    v("delayForGaveReward", delayForGaveReward);
    v("delayForNoReward", delayForNoReward);
    v("sendAdPaidEvents", sendAdPaidEvents);
    v("showCrossPromotions", showCrossPromotions);
    v("showBannerBackground", showBannerBackground);
    v("analyticsHandler", analyticsHandler);
  }

 private:
  bool told_formats_missing_ = false;
  bool told_show_missing_ = false;
  void Progress(const std::string& line) const;  // a framed progress line, while showLogs
  void Report(const char* operation, const std::string& name);
  VeltromaAnalysisManager* Analytics() const;
  void TellAdaptersConsent(bool consent);
  void Request(AdType type);

  bool duplicate_ = false;
  bool internetChecked_ = false;  // OnInternetProcessComplete has run
  int low_memory_subscription_ = 0;
  std::shared_ptr<services::FullScreenAd> staticAd_, interstitialAd_;
  bool staticLoading_ = false, interstitialLoading_ = false;
};

void RegisterAdTypes();
