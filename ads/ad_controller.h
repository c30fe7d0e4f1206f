// The one advertising behaviour of the game: lives on a scene object of the first scene, is
// kept across scene loads and is reached through AdController::instance. It is what designers,
// scripts and the program call; the work is done by its parts, each owning one concern:
//   AdStartup          start-up and consent, device limits, low memory    (ad_startup.h)
//   FullScreenAds      loading every full-screen format, static and interstitial ads, the
//                      count-down before an ad, the loading screen        (full_screen_ads.h)
//   AppOpenAd          the app-open ad                                    (app_open_ad.h)
//   RewardedAds        rewarded formats and the reward decision           (rewarded_ads.h)
//   BannerAds          banners and their painted backgrounds              (banner_ads.h)
//   CrossPromoFallback the promotion that stands in for a missing ad      (cross_promo_fallback.h)
// The controller owns the parts, wires the few calls one part makes to another (the parts
// include no controller), forwards every operation to its part, and carries the designer's
// settings (AdSettings) that the parts read. The process-wide flags live in AdState.
// Every step runs on the main thread; answers of the services come back through the
// main-thread dispatcher.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ads/ad_constants.h"
#include "ads/ad_events.h"
#include "ads/ad_host.h"
#include "ads/ad_settings.h"
#include "ads/ad_startup.h"
#include "ads/app_open_ad.h"
#include "ads/banner_ads.h"
#include "ads/cross_promo_fallback.h"
#include "ads/full_screen_ads.h"
#include "ads/rewarded_ads.h"
#include "engine/core/behaviour.h"
#include "services/ad_types.h"

// The header uses these two types just through Ref and a pointer, so declaring them spares its
// users their full headers.
class BannerBgManager;
class InappReviewManager;

// It is at once the scene behaviour, the settings object and the host that scene pieces reach.
// That is why the parts are built from *this and why Controller and Settings both return this
// object.
class AdController : public engine::Behaviour, public AdSettings, public AdHost {
  SW_COMPONENT(AdController)

  using AdType = services::AdType;
  using BannerAdTypes = services::BannerAdTypes;
  using DeviceSetting = AdStartup::DeviceSetting;
  using AdPtr = std::shared_ptr<services::FullScreenAd>;
  using AdEvent = ::AdEvent;
  // Taken from AppOpenAd, so the controller and the part cannot disagree on the value.
  static constexpr double TIMEOUT = AppOpenAd::TIMEOUT;  // app-open ad lifetime, seconds
  static const char* DeviceSettingName(DeviceSetting mode) { return AdStartup::DeviceSettingName(mode); }

  // Wires the parts to one another and does no more; start-up work waits for OnCreate, when the
  // scene object is there and a duplicate can be told apart.
  AdController();

  // The controller of this run, or null.
  static AdController* instance();

  // ---- the parts
  AdStartup& startup() { return startup_; }
  // The parts are handed out by reference and belong to the controller, so a caller must not keep
  // one beyond the controller's life.
  FullScreenAds& fullScreen() { return fullScreen_; }
  AppOpenAd& appOpen() { return appOpen_; }
  RewardedAds& rewarded() { return rewarded_; }
  BannerAds& banners() { return banners_; }
  CrossPromoFallback& crossPromo() { return crossPromo_; }

  // ---- lifecycle
  void OnCreate() override;
  void Start() override;
  // Clears the instance and the host and reports null to the AdState hook if this controller held
  // the registration. The end of a duplicate leaves the first controller in place.
  void OnDestroy() override;
  // Losing focus just writes a log line. Regaining it notifies the rewarded part and may then ask
  // for an app-open ad, depending on the AppOpen_Ad_Active remote key.
  void OnFocusChanged(bool has_focus) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // ---- start-up and configuration (AdStartup)
  void OnInternetProcessComplete(VeltromaInternetAvailability::ConnectionResult result) {
    startup_.OnInternetProcessComplete(result);
  }
  void FetchRemoteConfig() { startup_.FetchRemoteConfig(); }
  void FetchDataAsync() { startup_.FetchDataAsync(); }
  void FetchComplete(const services::FetchTask& task) { startup_.FetchComplete(task); }
  void FetchKeysFromRemoteConfig() { startup_.FetchKeysFromRemoteConfig(); }
  void RemoteConfigSuccess(const std::map<std::string, std::string>& values) {
    startup_.RemoteConfigSuccess(values);
  }
  // Gives the jsonDefaultValue setting as it stands now; it does not ask the remote configuration
  // for a value.
  std::string getJsonRemoteConfigValue() const { return jsonDefaultValue; }
  void InitializeAdSdk() override { startup_.InitializeAdSdk(); }
  void HandleInitCompleteAction(const std::map<std::string, services::AdapterStatus>& status) {
    startup_.HandleInitCompleteAction(status);
  }
  void LoadAds() { startup_.LoadAds(); }
  // The task comes from the start-up part as it is; the controller adds no step of its own and
  // does not wait for it.
  engine::Task LoadingAds() { return startup_.LoadingAds(); }
  engine::Task WaitAndLogAnalytics(float delay) { return startup_.WaitAndLogAnalytics(delay); }
  void LoadNextSceneMethod() { startup_.LoadNextSceneMethod(); }
  void LowDeviceCheck() { startup_.LowDeviceCheck(); }
  void LimitDevice() { startup_.LimitDevice(); }
  void unLimitDevice() { startup_.unLimitDevice(); }
  void OnLowMemory() { startup_.OnLowMemory(); }
  // The platform's low-memory warning, raised by hand (scripts, tests).
  void RaiseLowMemoryWarning() { startup_.RaiseLowMemoryWarning(); }
  void CheckMyInternet() override { startup_.CheckMyInternet(); }
  void TimeScaleValue(float val);
  // The app ids come from AdState at the time of the call, not from the ANDROID_AppID and
  // IOS_AppID settings of this object.
  std::string GetAndroidAppId() const { return AdState::Get().androidID; }
  std::string GetIOSAppId() const { return AdState::Get().iosId; }
  void SetAdSdkIds() {}
  void RateUSINAPP() {}
  // The argument does not change the outcome. What decides is the stored rate preference and
  // whether a review dialog is installed; the native banner is destroyed before the dialog is
  // called.
  void PromptRateMenu(bool ratePopUp);
  // Waits for the next frame and ends, whatever the argument.
  engine::Task showingIOSRate(bool ratePopUp);
  bool CanShowLogs() const { return showLogs; }
  // A remote-configuration key read as a boolean; absent keys read false.
  bool RemoteFlag(const std::string& key) const { return AdConstants::RemoteFlag(key); }

  // ---- events others follow the full-screen ads through (ad_events.h)
  static int AddEvent(AdEvent event, std::function<void()> handler) {
    // The returned id has to be kept by the subscriber, because RemoveEvent needs it together with
    // the same event. The event functions are static, so subscribing does not require a
    // controller.
    return AdEvents::Add(event, std::move(handler));
  }
  static void RemoveEvent(AdEvent event, int id) { AdEvents::Remove(event, id); }
  static bool HasSubscribers(AdEvent event) { return AdEvents::HasSubscribers(event); }
  static void Raise(AdEvent event) { AdEvents::Raise(event); }
  static void ClearEvents() { AdEvents::Clear(); }

  // ---- full-screen ads (FullScreenAds, AppOpenAd)
  void ShowAd(AdType type);
  // The number is cast without a range check; ShowAd logs a warning for a number it has no case
  // for and shows nothing.
  void ShowAdByNumber(int type) { ShowAd(static_cast<AdType>(type)); }  // designers and scripts
  // Turns AdState's current state into an ad request, so the state must be set before the call.
  // OnMoreGames and Default ask for nothing, and OnBecomeActive depends on the
  // showAdsOnBecomeActive setting.
  void ChangeState();
  // Asks for a load without showing anything. App-open ads go to appOpen_, the other four formats
  // to fullScreen_.
  void LoadAd(AdType type);
  void RequestStatic() { fullScreen_.RequestStatic(); }
  void RequestInterstitial() { fullScreen_.RequestInterstitial(); }
  void RequestRewarded() { fullScreen_.RequestRewarded(); }
  void RequestRewardedInterstitial() { fullScreen_.RequestRewardedInterstitial(); }
  void ShowStatic() { fullScreen_.ShowStatic(); }
  void ShowInterstitial() { fullScreen_.ShowInterstitial(); }
  void ShowStaticAd(bool isShowLoading) { fullScreen_.ShowStaticAd(isShowLoading); }
  void ShowInterstitialAd(bool isShowLoading) { fullScreen_.ShowInterstitialAd(isShowLoading); }
  bool IsStaticAdAvailable() const { return fullScreen_.IsStaticAdAvailable(); }
  // A second name that calls the first, so the two cannot give different answers.
  bool IsStaticAdIsAvailable() const { return IsStaticAdAvailable(); }
  bool IsInterstitialAdAvailable() const { return fullScreen_.IsInterstitialAdAvailable(); }
  bool IsInterstitialAdIsAvailable() const { return IsInterstitialAdAvailable(); }
  // Speaks of the app-open ad, in spite of its general name; the other full-screen formats have
  // their own queries.
  bool IsAdAvailable() const { return appOpen_.IsAdAvailable(); }
  void DestroyStaticAd() { fullScreen_.DestroyStaticAd(); }
  void DestroyInterstitialAd() { fullScreen_.DestroyInterstitialAd(); }
  void EnableCounterBeforeAd() { fullScreen_.EnableCounterBeforeAd(); }
  void ShowAdAfterTheCounter() { fullScreen_.ShowAdAfterTheCounter(); }
  void ShowInterstitialAfterCounter() { fullScreen_.ShowInterstitialAfterCounter(); }
  void ShowStaticAdAfterCounter() { fullScreen_.ShowStaticAdAfterCounter(); }
  // Goes to the rewarded part, unlike its two neighbours above. The full-screen part reaches the
  // same method through the showRewardedAfterCounter callback when the count-down ends.
  void ShowRewardedAdAfterCounter() { rewarded_.ShowRewardedAdAfterCounter(); }
  void ShowAdsLoadingUI() { fullScreen_.ShowAdsLoadingUI(); }
  void DestroyAdsLoadingUI() { fullScreen_.DestroyAdsLoadingUI(); }
  void OnAdLoadingComplete() { fullScreen_.OnAdLoadingComplete(); }
  void ShowCrossPromo(bool isRewarded) { crossPromo_.ShowCrossPromo(isRewarded); }
  bool CanShowCrossPromotions() const { return crossPromo_.CanShowCrossPromotions(); }
  // These methods raise an event and touch no ad, so calling one by hand makes the subscribers
  // react although no ad has loaded, failed or been shown.
  void StaticAdLoaded() { Raise(AdEvent::staticAdLoadMethod); }
  void StaticAdLoadFailed() { Raise(AdEvent::staticAdLoadFailedMethod); }
  void StaticAdShowing() { Raise(AdEvent::staticAdShowingMethod); }
  void StaticAdShowingFailed() { Raise(AdEvent::staticAdShowingFailedMethod); }
  void StaticAdClosed() { Raise(AdEvent::staticAdClosedMethod); }
  // The video events are those of the interstitial format: its entry in the load table and its
  // show handlers raise them.
  void VideoAdLoaded() { Raise(AdEvent::videoAdLoadMethod); }
  void VideoAdLoadFailed() { Raise(AdEvent::videoAdLoadFailedMethod); }
  void VideoAdShowing() { Raise(AdEvent::videoAdShowingMethod); }
  void VideoAdShowingFailed() { Raise(AdEvent::videoAdShowingFailedMethod); }
  void VideoAdClosed() { Raise(AdEvent::videoAdClosedMethod); }
  // There is no method for the close of a rewarded ad among these. Closing one leads to a reward
  // decision instead, and the reward events further down carry its outcome.
  void RewardedAdLoaded() { Raise(AdEvent::rewardedAdLoadMethod); }
  void RewardedAdLoadFailed() { Raise(AdEvent::rewardedAdLoadFailedMethod); }
  void RewardedAdShowing() { Raise(AdEvent::rewardedAdShowingMethod); }
  void RewardedAdShowingFailed() { Raise(AdEvent::rewardedAdShowingFailedMethod); }
  void RewardedInterstitialAdLoaded() { Raise(AdEvent::rewardedInterstitialAdLoadMethod); }
  void RewardedInterstitialAdLoadFailed() { Raise(AdEvent::rewardedInterstitialAdLoadFailedMethod); }
  void RewardedInterstitialAdShowing() { Raise(AdEvent::rewardedInterstitialAdShowingMethod); }
  void RewardedInterstitialAdShowingFailed() { Raise(AdEvent::rewardedInterstitialAdShowingFailedMethod); }
  // Time for the app-open expiry, in seconds (AdState::wallClock when a test installs one).
  static double WallClock() { return AppOpenAd::WallClock(); }
  // app-open ad
  void RequestAndLoadOpenAd() { appOpen_.RequestAndLoadOpenAd(); }
  void RequestAppOpenAtStartOfGame() { appOpen_.RequestAppOpenAtStartOfGame(); }
  void ShowAdIfAvailable() { appOpen_.ShowAdIfAvailable(); }
  void ShowAppOpenAdAtFirstTimeIfAvailable() { appOpen_.ShowAppOpenAdAtFirstTimeIfAvailable(); }

  // ---- rewarded ads and the reward decision (RewardedAds)
  void ShowRewardedAd() { rewarded_.ShowRewardedAd(); }
  void ShowRewarded() { rewarded_.ShowRewarded(); }
  void ShowRewardedInterstitialAd() { rewarded_.ShowRewardedInterstitialAd(); }
  void ShowRewardedInterstitialAdFunc() { rewarded_.ShowRewardedInterstitialAdFunc(); }
  void ShowRewardedInterstitial() { rewarded_.ShowRewardedInterstitial(); }
  void ShowRewardedAdWithOrWithoutConfirmatation(bool state) override {
    rewarded_.ShowRewardedAdWithOrWithoutConfirmatation(state);
  }
  void CheckWhichAdToShow() { rewarded_.CheckWhichAdToShow(); }
  bool IsRewardedAdAvailable() const { return rewarded_.IsRewardedAdAvailable(); }
  bool RewardedLoadPending() const override { return rewarded_.RewardedLoadPending(); }
  bool IsRewardedAdIsAvailable() const { return IsRewardedAdAvailable(); }
  bool IsRewardedInterstitialAdAvailable() const { return rewarded_.IsRewardedInterstitialAdAvailable(); }
  bool IsRewardedInterstitialAdIsAvailable() const { return IsRewardedInterstitialAdAvailable(); }
  engine::Task DecideForReward() { return rewarded_.DecideForReward(); }
  engine::Task GaveRewardWithDelay() { return rewarded_.GaveRewardWithDelay(); }
  // Raises the event and grants nothing itself. OnEnable subscribes RewardUser to this event,
  // DontRewardUser to the cancel event and RewardedAdNotAvailable to the no-reward event, so a
  // disabled controller does not react to these three calls.
  void GaveReward() { Raise(AdEvent::gaveRewardMethod); }
  void CancelRewardedAd() { Raise(AdEvent::cancelRewardedAdMethod); }
  void NoReward() { Raise(AdEvent::noRewardedVideoMethod); }
  void showNoRewardedAdDialog() { rewarded_.showNoRewardedAdDialog(); }
  void NoRewardedAdAvailable() { rewarded_.NoRewardedAdAvailable(); }
  void RewardUser() { rewarded_.RewardUser(); }
  void DontRewardUser() { rewarded_.DontRewardUser(); }
  void RewardedAdNotAvailable() { rewarded_.RewardedAdNotAvailable(); }
  // The text is taken by value, so the caller may pass a temporary, and is moved on to the part.
  engine::Task ShowDialogue(std::string dialog) { return rewarded_.ShowDialogue(std::move(dialog)); }
  void updateUI(int) {}
  // Rewards granted this run (tests, and the log line of each grant).
  int rewardsGranted() const { return rewarded_.rewardsGranted(); }

  // ---- banners (BannerAds)
  std::shared_ptr<services::BannerView> BannerView() const { return banners_.bannerView; }
  // The method has the same name as the type it takes, so inside this class the type has to be
  // written with its namespace. Replacing the view gives up the controller's share of the old one
  // without calling Destroy on it.
  void BannerView(std::shared_ptr<services::BannerView> view) { banners_.bannerView = std::move(view); }
  bool IsBannerAdBeingRequested() const { return banners_.isBannerAdBeingRequested; }
  bool IsAdaptiveBannerBeingRequested() const { return banners_.isAdaptiveBannerBeingRequested; }
  bool IsNativeBannerAdBeingRequested() const { return banners_.isNativeBannerAdBeingRequested; }
  void ShowBannerAd(BannerAdTypes type) { banners_.ShowBannerAd(type); }
  void ShowBannerAd() { banners_.ShowBannerAd(); }
  void showNativeBannerAd() { banners_.showNativeBannerAd(); }
  void ShowBanner() { ShowBannerAd(BannerAdTypes::BANNER); }
  // Takes no argument, so it can be called where no enum value can be given; ShowAdaptiveBannerAd
  // does the same.
  void ShowAdaptivebanner() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }
  void ShowAdaptiveBannerAd() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }
  void ShowNativebanner() { ShowBannerAd(BannerAdTypes::NATIVE); }
  void HideBannerAd(BannerAdTypes type) { banners_.HideBannerAd(type); }
  // Without a type this means the normal banner, whereas the untyped ShowBannerAd names no format
  // and leaves that to the part.
  void HideBannerAd() { HideBannerAd(BannerAdTypes::BANNER); }
  void Hidebanner() { HideBannerAd(BannerAdTypes::BANNER); }
  void HideAdaptiveBannerAd() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
  void HideAdaptivebanner() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
  // Open to scene pieces through AdHost. It takes the typed hide path, like HideNativebanner,
  // while HideSdkNativeAd calls the part's own SDK step directly.
  void hideNativeBannerAd() override { HideBannerAd(BannerAdTypes::NATIVE); }
  void HideNativebanner() { HideBannerAd(BannerAdTypes::NATIVE); }
  // AdConstants::disableAds and userHasRatedApp arrive here for the normal banner, through the
  // AdState hook that AttachCompanions installs.
  void DestroyBannerAd(BannerAdTypes type) { banners_.DestroyBannerAd(type); }
  void DestroyBanner() { DestroyBannerAd(BannerAdTypes::BANNER); }
  void DestroyAdatvebanner() { DestroyBannerAd(BannerAdTypes::ADAPTIVE); }
  void DestroyNativebanner() { DestroyBannerAd(BannerAdTypes::NATIVE); }
  void DestroySdkBannerAd() { banners_.DestroySdkBannerAd(); }
  void DestroySdkAdaptiveAd() { banners_.DestroySdkAdaptiveAd(); }
  void DestroySdkNativeAd() { banners_.DestroySdkNativeAd(); }
  void HideSdkBannerAd() { banners_.HideSdkBannerAd(); }
  void HideSdkAdaptiveBannerAd() { banners_.HideSdkAdaptiveBannerAd(); }
  void HideSdkNativeAd() override { banners_.HideSdkNativeAd(); }
  // Tests that a view is held, not that an ad has loaded into it. The adaptive and native queries
  // below work the same way on their own views.
  bool IsBannerAdAvailable() const { return static_cast<bool>(banners_.bannerView); }
  bool IsSdkBannerAvailable() const { return static_cast<bool>(banners_.bannerView); }
  bool IsAdaptiveBannerAdAvailable() const { return static_cast<bool>(banners_.adaptiveBannerView); }
  bool IsSdkAdaptiveBannerAvailable() const { return static_cast<bool>(banners_.adaptiveBannerView); }
  bool IsNativeBannerAdAvailable() const { return static_cast<bool>(banners_.nativeBannerView); }
  bool IsSdkNativeBannerAvailable() const { return static_cast<bool>(banners_.nativeBannerView); }
  void RequestBannerAd() { banners_.RequestBannerAd(); }
  void RequestAdaptiveBannerAd() { banners_.RequestAdaptiveBannerAd(); }
  void RequestNativeBannerAd(float width, int position) { banners_.RequestNativeBannerAd(width, position); }
  void ListenToAdEventsNormalBanner() { banners_.ListenToAdEventsNormalBanner(); }
  void ListenToAdEventsAdaptiveBannerAd() { banners_.ListenToAdEventsAdaptiveBannerAd(); }
  void ListenToAdEventsNativeBannerAd() { banners_.ListenToAdEventsNativeBannerAd(); }
  // Carries no data, so the requests CreateAdRequest returns are all alike.
  struct AdRequest {};
  AdRequest CreateAdRequest() const { return {}; }
  void BannerAdLoadingSuccessful() { banners_.BannerAdLoadingSuccessful(); }
  void BannerLoadingFailed() { banners_.BannerLoadingFailed(); }
  void AdaptiveBannerAdLoadingSuccessful() { banners_.AdaptiveBannerAdLoadingSuccessful(); }
  void AdaptiveBannerLoadingFailed() { banners_.AdaptiveBannerLoadingFailed(); }
  void NativeBannerShow() { banners_.NativeBannerShow(); }
  void NativeBannerLoadingFailed() { banners_.NativeBannerLoadingFailed(); }
  // The ad reports of banners and promotions (ad_reports.h).
  void AdAnalysis(const std::string& adType) override;
  // Builds the report from this controller and the values passed in. Unlike AdAnalysis it is not
  // part of the host interface, so scene pieces that hold an AdHost do not see it.
  void PaidAdAnalytics(const std::string& adType, const services::ResponseInfo& info,
                       const services::AdValue& value);

  // ---- companions on the controller's object, found or added at creation: the banner
  // painter (BannerAds), the cross-promotions (CrossPromoFallback), the in-app review, and
  // the stand-in network's banner overlay.
  engine::Ref<BannerBgManager> bannerBGScript;
  // Stays empty when the object has no such component: unlike the banner painter, it is looked up
  // but not added. Code that uses it has to test for null.
  engine::Ref<InappReviewManager> iapInstance;
  // Called from OnCreate after the instance is set. Besides finding the companions it fills the
  // review and banner hooks in AdState, so skipping it would leave disableAds without a way to
  // remove the banner.
  void AttachCompanions();

  // ---- what the scene pieces around the controller reach (AdHost)
  engine::Behaviour& Controller() override { return *this; }
  // Returns the controller's own settings base, not a copy, so a caller that keeps the reference
  // sees later changes.
  const AdSettings& Settings() const override { return *this; }
  // The show methods record the type before they check that an ad is ready, so this can name a
  // format of which nothing was shown.
  services::AdType LastFullScreenAsked() const override { return fullScreen_.cur_AdType; }
  InappReviewManager* InAppReview() const override;

  // Hands the visitor one name and one reference per setting, so the same list serves whatever
  // visitor is passed. The quoted names are what a visitor sees: changing one has to be matched in
  // data that is keyed by it, and a setting left out of the list stays unknown to visitors.
  template <class V>
  void Fields(V& v) {
    v("ANDROID_AppID", ANDROID_AppID);
    v("IOS_AppID", IOS_AppID);
    v("ANDROID_Banner", ANDROID_Banner);
    v("ANDROID_NativeBanner", ANDROID_NativeBanner);
    // An empty id keeps the format from being requested; the same holds for the interstitial and
    // the two rewarded ids that follow.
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
    // ChangeState also changes this while the game runs, so a visitor that writes the fields late
    // would read the current count, not the designer's start value.
    v("staticAdCount", staticAdCount);
    v("delayForGaveReward", delayForGaveReward);
    v("delayForNoReward", delayForNoReward);
    // With this off, a paid event ends before it reaches the analytics.
    v("sendAdPaidEvents", sendAdPaidEvents);
    v("minSecondsBetweenAds", minSecondsBetweenAds);
    v("showCrossPromotions", showCrossPromotions);
    // Read when the companions are attached, so switching it on later adds no painter until
    // AttachCompanions runs again.
    v("showBannerBackground", showBannerBackground);
    v("analyticsHandler", analyticsHandler);
    // banners
    v("banner_Position", banner_Position);
    v("adaptiveBannerPosition", adaptiveBannerPosition);
    v("nativebannerPosition", nativebannerPosition);
    v("HasSmartbanner", HasSmartbanner);
    // Kept in a second template but visited from here, so a caller gets both groups with one call
    // to Fields.
    FullScreenFields(v);
  }
  template <class V>
  void FullScreenFields(V& v) {
    // A panel left empty in the scene can be filled from the FullScreenAdPanels template when the
    // controller is created; one the designer assigned is kept.
    v("AdsCounterPanel", AdsCounterPanel);
    v("RewardConfirmationPanel", RewardConfirmationPanel);
    v("RewardConfirmationText", RewardConfirmationText);
    v("RewardAdsCounter", RewardAdsCounter);
    v("internetNotAvailable", internetNotAvailable);
    v("rewardedAdNotAvailable", rewardedAdNotAvailable);
    v("rewardMethod", rewardMethod);
  }

 private:
  // Members are built in the order they are declared, so fullScreen_ has to stay above appOpen_
  // and rewarded_, which are given it. Destruction runs the other way, and those two are gone
  // before it.
  AdStartup startup_{*this, *this};
  FullScreenAds fullScreen_{*this, *this};
  AppOpenAd appOpen_{*this, *this, fullScreen_};
  RewardedAds rewarded_{*this, *this, fullScreen_};
  // bannerBGScript is declared further up and so is already constructed here, though still empty;
  // AttachCompanions fills it later.
  BannerAds banners_{*this, *this, bannerBGScript};
  // The callbacks that use this part are wired in the constructor's body, when all the parts
  // exist, so its place at the end does not matter to them.
  CrossPromoFallback crossPromo_{*this};
  // Set in OnCreate when another controller already holds the instance. It silences later
  // lifecycle calls and keeps OnDestroy from taking the first controller's registration away.
  bool duplicate_ = false;
};

// Registers every type of the ad layer and the controller's designer operations, in one flat
// list (register_ads.cpp); the program calls it once from its type registration.
void RegisterAdTypes();
