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

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/banner_types.h"
#include "ads/connectivity.h"
#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"

class BannerBgManager;
class CrossPromoManager;
class InappReviewManager;
class DeviceSettingsManager;
class VeltromaAnalysisManager;
namespace services {
class FetchTask;
class FullScreenAd;
struct AdapterStatus;
struct AdValue;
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

  // ---- remote switches
  // A remote-configuration key read as a boolean; absent keys read false.
  bool RemoteFlag(const std::string& key) const;

  // ==== full-screen ads: loading, showing, app-open ad, events
  // (ad_controller_fullscreen.cpp, app_open_ad.cpp, ad_controller_rewarded.cpp)
  using AdPtr = std::shared_ptr<services::FullScreenAd>;
  enum class RewardsMethod : int { PerFrame = 0, OnFocusRegained = 1, OnGaveReward = 2 };
  AdPtr staticAd, interstitialAd, rewardedAd, rewardedInterstitialAd, openAd;
  bool isStaticAdBeingRequested = false, isInterstitialAdBeingRequested = false,
       isRewardedAdBeingRequested = false, isRewardedInterstitialAdBeingRequested = false;
  bool isOpenAdBeingRequested = false;  // guard of the app-open ad while one is shown
  bool isStaticAdLoaded = false, isInterstitialLoaded = false, isRewardedAdLoaded = false,
       isRewardedInterstitialLoaded = false;
  std::vector<AdType> methodstobeloaded;  // deferral queue between the two families
  AdType cur_AdType = AdType::STATIC;
  static inline std::string adtypeToShow = "Interstial";  // "Interstial", "Static", "Rewarded"
  double _expireTime = 0;  // app-open ad shown until then (seconds of WallClock())
  // Count-down, confirmation and dialogs (template "FullScreenAdPanels" when the scene sets none).
  engine::Ref<engine::SceneObject> AdsCounterPanel, RewardConfirmationPanel, RewardAdsCounter;
  engine::Ref<engine::ui::TextLabel> RewardConfirmationText;
  std::string internetNotAvailable = "InternetNotAvailable",
              rewardedAdNotAvailable = "RewardedAdNotAvailable";
  std::string RewardedAdTypeToShow;
  RewardsMethod rewardMethod = RewardsMethod::OnGaveReward;
  bool showNoAdAvailable = false;
  bool loadAllRewardedAds = false;
  // Time for the app-open expiry, in seconds; tests replace it.
  static inline std::function<double()> wallClock;
  static double WallClock();
  // The cross-promotion fallback: filled by the cross-promotion manager (argument: rewarded).
  static inline std::function<void(bool)> crossPromotionHook;
  // Grants the watch-for-coins reward when the loaded scene has no receiver for it.
  static inline std::function<void()> rewardFallback;

  // Static events, raised only when they have subscribers; add with Add..., remove with the id.
  enum class AdEvent : int {
    staticAdLoadMethod,
    staticAdLoadFailedMethod,
    staticAdShowingMethod,
    staticAdShowingFailedMethod,
    staticAdClosedMethod,
    videoAdLoadMethod,
    videoAdLoadFailedMethod,
    videoAdShowingMethod,
    videoAdShowingFailedMethod,
    videoAdClosedMethod,
    rewardedAdLoadMethod,
    rewardedAdLoadFailedMethod,
    rewardedAdShowingMethod,
    rewardedAdShowingFailedMethod,
    rewardedInterstitialAdLoadMethod,
    rewardedInterstitialAdLoadFailedMethod,
    rewardedInterstitialAdShowingMethod,
    rewardedInterstitialAdShowingFailedMethod,
    gaveRewardMethod,
    cancelRewardedAdMethod,
    noRewardedVideoMethod,
    adsLoadingUIMethod,
    crossPromotiongMethod,
    Count
  };
  static int AddEvent(AdEvent event, std::function<void()> handler);
  static void RemoveEvent(AdEvent event, int id);
  static bool HasSubscribers(AdEvent event);
  static void Raise(AdEvent event);
  static void ClearEvents();

  void ShowAd(AdType type);
  void ShowAdByNumber(int type) { ShowAd(static_cast<AdType>(type)); }  // designers and scripts
  void ChangeState();
  void LoadAd(AdType type);
  void RequestStatic();
  void RequestInterstitial();
  void RequestRewarded();
  void RequestRewardedInterstitial();
  void ShowStatic();
  void ShowInterstitial();
  void ShowStaticAd(bool isShowLoading);
  void ShowInterstitialAd(bool isShowLoading);
  bool IsStaticAdAvailable() const;
  bool IsStaticAdIsAvailable() const { return IsStaticAdAvailable(); }
  bool IsInterstitialAdAvailable() const;
  bool IsInterstitialAdIsAvailable() const { return IsInterstitialAdAvailable(); }
  bool IsAdAvailable() const { return static_cast<bool>(openAd); }
  void DestroyStaticAd();
  void DestroyInterstitialAd();
  void EnableCounterBeforeAd();
  void ShowAdAfterTheCounter();
  void ShowInterstitialAfterCounter();
  void ShowStaticAdAfterCounter();
  void ShowRewardedAdAfterCounter();
  void ShowAdsLoadingUI();
  void DestroyAdsLoadingUI();
  void OnAdLoadingComplete();
  void ShowCrossPromo(bool isRewarded);
  bool CanShowCrossPromotions() const;
  void StaticAdLoaded() { Raise(AdEvent::staticAdLoadMethod); }
  void StaticAdLoadFailed() { Raise(AdEvent::staticAdLoadFailedMethod); }
  void StaticAdShowing() { Raise(AdEvent::staticAdShowingMethod); }
  void StaticAdShowingFailed() { Raise(AdEvent::staticAdShowingFailedMethod); }
  void StaticAdClosed() { Raise(AdEvent::staticAdClosedMethod); }
  void VideoAdLoaded() { Raise(AdEvent::videoAdLoadMethod); }
  void VideoAdLoadFailed() { Raise(AdEvent::videoAdLoadFailedMethod); }
  void VideoAdShowing() { Raise(AdEvent::videoAdShowingMethod); }
  void VideoAdShowingFailed() { Raise(AdEvent::videoAdShowingFailedMethod); }
  void VideoAdClosed() { Raise(AdEvent::videoAdClosedMethod); }
  void RewardedAdLoaded() { Raise(AdEvent::rewardedAdLoadMethod); }
  void RewardedAdLoadFailed() { Raise(AdEvent::rewardedAdLoadFailedMethod); }
  void RewardedAdShowing() { Raise(AdEvent::rewardedAdShowingMethod); }
  void RewardedAdShowingFailed() { Raise(AdEvent::rewardedAdShowingFailedMethod); }
  void RewardedInterstitialAdLoaded() { Raise(AdEvent::rewardedInterstitialAdLoadMethod); }
  void RewardedInterstitialAdLoadFailed() { Raise(AdEvent::rewardedInterstitialAdLoadFailedMethod); }
  void RewardedInterstitialAdShowing() { Raise(AdEvent::rewardedInterstitialAdShowingMethod); }
  void RewardedInterstitialAdShowingFailed() { Raise(AdEvent::rewardedInterstitialAdShowingFailedMethod); }
  // app-open ad
  void RequestAndLoadOpenAd();
  void RequestAppOpenAtStartOfGame();
  void ShowAdIfAvailable();
  void ShowAppOpenAdAtFirstTimeIfAvailable();
  // rewarded ads and the reward decision
  void ShowRewardedAd();
  void ShowRewarded();
  void ShowRewardedInterstitialAd();
  void ShowRewardedInterstitialAdFunc();
  void ShowRewardedInterstitial();
  void ShowRewardedAdWithOrWithoutConfirmatation(bool state);
  void CheckWhichAdToShow();
  bool IsRewardedAdAvailable() const;
  // The format asked for (RewardedAdTypeToShow) is still loading.
  bool RewardedLoadPending() const {
    return RewardedAdTypeToShow == "Rewarded" ? isRewardedAdBeingRequested
                                              : isRewardedInterstitialAdBeingRequested;
  }
  bool IsRewardedAdIsAvailable() const { return IsRewardedAdAvailable(); }
  bool IsRewardedInterstitialAdAvailable() const { return static_cast<bool>(rewardedInterstitialAd); }
  bool IsRewardedInterstitialAdIsAvailable() const { return IsRewardedInterstitialAdAvailable(); }
  engine::Task DecideForReward();
  engine::Task GaveRewardWithDelay();
  void GaveReward() { Raise(AdEvent::gaveRewardMethod); }
  void CancelRewardedAd() { Raise(AdEvent::cancelRewardedAdMethod); }
  void NoReward() { Raise(AdEvent::noRewardedVideoMethod); }
  void showNoRewardedAdDialog();
  void NoRewardedAdAvailable();
  void RewardUser();
  void DontRewardUser();
  void RewardedAdNotAvailable();
  engine::Task ShowDialogue(std::string dialog);
  void updateUI(int) {}
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  // Rewards granted this run (tests, and the log line of each grant).
  int rewardsGranted() const { return rewards_granted_; }

  // ---- banners (banner_ads.cpp): one view per kind, created on the first request, reused by
  // later ones; hiding keeps a view, destroying forgets it.
  std::shared_ptr<services::BannerView> bannerView, adaptiveBannerView, nativeBannerView;
  bool isBannerAdBeingRequested = false, isAdaptiveBannerBeingRequested = false,
       isNativeBannerAdBeingRequested = false;
  services::BannerView::Position banner_Position = services::BannerView::Position::Top,
                                 adaptiveBannerPosition = services::BannerView::Position::Bottom,
                                 nativebannerPosition = services::BannerView::Position::BottomLeft;
  bool HasSmartbanner = false;
  services::AdSize Banner_adSize, adaptiveBanner_Adsize;
  engine::Ref<BannerBgManager> bannerBGScript;
  // Raised when they have a subscriber.
  static inline std::function<void()> bannerLoadingSuccessfulMethod, bannerLoadingFailedMethod,
      adaptiveBannerLoadingSuccessfulMethod, adaptiveBannerLoadingFailedMethod, nativeBannerShowMethod,
      nativeBannerLoadingFailedMethod;
  std::shared_ptr<services::BannerView> BannerView() const { return bannerView; }
  void BannerView(std::shared_ptr<services::BannerView> view) { bannerView = std::move(view); }
  bool IsBannerAdBeingRequested() const { return isBannerAdBeingRequested; }
  bool IsAdaptiveBannerBeingRequested() const { return isAdaptiveBannerBeingRequested; }
  bool IsNativeBannerAdBeingRequested() const { return isNativeBannerAdBeingRequested; }
  void ShowBannerAd(BannerAdTypes type);
  void ShowBannerAd();
  void showNativeBannerAd();
  void ShowBanner() { ShowBannerAd(BannerAdTypes::BANNER); }
  void ShowAdaptivebanner() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }
  void ShowAdaptiveBannerAd() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }
  void ShowNativebanner() { ShowBannerAd(BannerAdTypes::NATIVE); }
  void HideBannerAd(BannerAdTypes type);
  void HideBannerAd() { HideBannerAd(BannerAdTypes::BANNER); }
  void Hidebanner() { HideBannerAd(BannerAdTypes::BANNER); }
  void HideAdaptiveBannerAd() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
  void HideAdaptivebanner() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
  void hideNativeBannerAd() { HideBannerAd(BannerAdTypes::NATIVE); }
  void HideNativebanner() { HideBannerAd(BannerAdTypes::NATIVE); }
  void DestroyBannerAd(BannerAdTypes type);
  void DestroyBanner() { DestroyBannerAd(BannerAdTypes::BANNER); }
  void DestroyAdatvebanner() { DestroyBannerAd(BannerAdTypes::ADAPTIVE); }
  void DestroyNativebanner() { DestroyBannerAd(BannerAdTypes::NATIVE); }
  void DestroySdkBannerAd();
  void DestroySdkAdaptiveAd();
  void DestroySdkNativeAd();
  void HideSdkBannerAd();
  void HideSdkAdaptiveBannerAd();
  void HideSdkNativeAd();
  bool IsBannerAdAvailable() const { return static_cast<bool>(bannerView); }
  bool IsSdkBannerAvailable() const { return static_cast<bool>(bannerView); }
  bool IsAdaptiveBannerAdAvailable() const { return static_cast<bool>(adaptiveBannerView); }
  bool IsSdkAdaptiveBannerAvailable() const { return static_cast<bool>(adaptiveBannerView); }
  bool IsNativeBannerAdAvailable() const { return static_cast<bool>(nativeBannerView); }
  bool IsSdkNativeBannerAvailable() const { return static_cast<bool>(nativeBannerView); }
  void RequestBannerAd();
  void RequestAdaptiveBannerAd();
  void RequestNativeBannerAd(float width, int position);  // both arguments are ignored
  void ListenToAdEventsNormalBanner();
  void ListenToAdEventsAdaptiveBannerAd();
  void ListenToAdEventsNativeBannerAd();
  struct AdRequest {};
  AdRequest CreateAdRequest() const { return {}; }
  void BannerAdLoadingSuccessful();
  void BannerLoadingFailed();
  void AdaptiveBannerAdLoadingSuccessful();
  void AdaptiveBannerLoadingFailed();
  void NativeBannerShow();
  void NativeBannerLoadingFailed();
  // The ad reports of banners and promotions: to the analytics manager when it exists (and to
  // reportObserver as ("AdAnalysis", name) / ("PaidAdAnalytics", name)).
  void AdAnalysis(const std::string& adType);
  void PaidAdAnalytics(const std::string& adType, const services::ResponseInfo& info,
                       const services::AdValue& value);

  // ---- companions on the controller's object (banner_ads.cpp): the banner painter, the
  // cross-promotions and the in-app review, found or added at creation.
  engine::Ref<CrossPromoManager> crossPromoManager;
  engine::Ref<InappReviewManager> iapInstance;
  void AttachCompanions();

  // ---- cross-promotion close (cross_promo_dialog.cpp): what a closed promotion raises. The
  // full-screen ads raise the same events; where both are built, keep one declaration.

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
    // banners
    v("banner_Position", banner_Position);
    v("adaptiveBannerPosition", adaptiveBannerPosition);
    v("nativebannerPosition", nativebannerPosition);
    v("HasSmartbanner", HasSmartbanner);
    FullScreenFields(v);
  }
  template <class V>
  void FullScreenFields(V& v) {
    v("AdsCounterPanel", AdsCounterPanel);
    v("RewardConfirmationPanel", RewardConfirmationPanel);
    v("RewardConfirmationText", RewardConfirmationText);
    v("RewardAdsCounter", RewardAdsCounter);
    v("internetNotAvailable", internetNotAvailable);
    v("rewardedAdNotAvailable", rewardedAdNotAvailable);
    v("rewardMethod", rewardMethod);
  }

 private:
  void Progress(const std::string& line) const;  // a framed progress line, while showLogs
  void Report(const char* operation, const std::string& name);
  VeltromaAnalysisManager* Analytics() const;
  void TellAdaptersConsent(bool consent);

  // ==== full-screen ads, private
  struct RewardSession;
  void SetUpFullScreenPanels();
  bool Chaining() const { return !isFirstAdsFlowdone; }
  void LoadFormat(AdType type);
  void OnLoaded(AdType type, uint64_t attempt, AdPtr ad, bool failed, const std::string& error);
  void FollowUp(AdType type);
  void RegisterHandlers(AdType type, const AdPtr& ad);
  void RegisterOpenAdHandlers(const AdPtr& ad);
  void LoadOpenAd();
  void ShowOpenAd(bool hide_banners, bool first_time);
  void ShowRewardedFormat(AdType type);
  void QueueRewardDecision(const void* ad);
  void ForgetRewardSession(const void* ad);
  void Decide();
  AdPtr& AdOf(AdType type);
  bool& InFlight(AdType type);
  void Paid(AdType type, const services::AdValue& value);
  void AdOpened(const std::string& name);
  void Decide(std::shared_ptr<RewardSession> session);
  void Grant(const std::shared_ptr<RewardSession>& session);
  int loading_subscription_ = 0;
  uint64_t load_attempt_[4] = {};
  std::vector<std::shared_ptr<RewardSession>> reward_sessions_;  // rewarded ads shown, not closed
  std::deque<std::shared_ptr<RewardSession>> closed_sessions_;   // closed, decision pending
  engine::TaskHandle no_ad_task_;
  engine::Ref<engine::SceneObject> loading_ui_;
  int rewards_granted_ = 0;
  int reward_subscriptions_[3] = {};

  bool duplicate_ = false;
  bool internetChecked_ = false;  // OnInternetProcessComplete has run
  int low_memory_subscription_ = 0;
  // banners (banner_ads.cpp)
  void SizeBackground(BannerAdTypes type, const services::BannerView* view);
  void DefaultBackground(BannerAdTypes type);
  void ClearBackground(BannerAdTypes type);
};

// Registers every type of the ad layer and the controller's designer operations, in one flat
// list (register_ads.cpp); the program calls it once from its type registration.
void RegisterAdTypes();
