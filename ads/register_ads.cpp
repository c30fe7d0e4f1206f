// The ad layer's registration: every type it offers scene files and every operation designers
// can call on it, in one flat list, each type once. Each operation is named once; a second
// registration of a name is a programmer error (the registry asserts).
#include "ads/ad_controller.h"
#include "ads/ad_panels.h"
#include "ads/banner_bg_manager.h"
#include "ads/connectivity.h"
#include "ads/cross_promo_manager.h"
#include "ads/device_settings_manager.h"
#include "ads/garbage_memory_manager.h"
#include "ads/gdpr_script.h"
#include "ads/main_thread_dispatcher.h"
#include "ads/rate_dialog.h"
#include "ads/splash_consent.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/scene_file/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

// The strings are what scene bindings and engine::CallOperation go by, while the compiler checks
// only the member pointers. A C++ method can therefore be renamed freely as long as its string
// stays; changing a string cuts off every binding that uses the old one, with no compile error.
// Upper and lower case and odd spellings are part of the name. A new component needs its header
// above and an entry here, and this function has to run before a scene or template that names
// these types is loaded.
void RegisterAdTypes() {
  using engine::scene_file::RegisterComponent;
  using C = AdController;
  // Most strings equal the method's name, but "ShowAd" leads to ShowAdByNumber. ShowBannerAd and
  // HideBannerAd are overloaded, so a bare member pointer would be ambiguous; the casts pick the
  // overloads that take no argument. Several names differ only slightly, such as HideBannerAd,
  // Hidebanner and HideSdkBannerAd, and each is bound to its own method, so check the exact string
  // before rebinding a panel.
  RegisterComponent<AdController>()
      .Op("FetchRemoteConfig", &C::FetchRemoteConfig)
      .Op("FetchKeysFromRemoteConfig", &C::FetchKeysFromRemoteConfig)
      .Op("InitializeAdSdk", &C::InitializeAdSdk)
      .Op("LoadAds", &C::LoadAds)
      .Op("LoadNextSceneMethod", &C::LoadNextSceneMethod)
      .Op("LowDeviceCheck", &C::LowDeviceCheck)
      .Op("LimitDevice", &C::LimitDevice)
      .Op("unLimitDevice", &C::unLimitDevice)
      .Op("OnLowMemory", &C::OnLowMemory)
      .Op("TimeScaleValue", &C::TimeScaleValue)
      .Op("SetAdSdkIds", &C::SetAdSdkIds)
      .Op("RateUSINAPP", &C::RateUSINAPP)
      .Op("PromptRateMenu", &C::PromptRateMenu)
      .Op("CheckMyInternet", &C::CheckMyInternet)
      .Op("RaiseLowMemoryWarning", &C::RaiseLowMemoryWarning)
      .Op("RequestStatic", &C::RequestStatic)
      .Op("RequestInterstitial", &C::RequestInterstitial)
      .Op("ChangeState", &C::ChangeState)
      .Op("RequestRewarded", &C::RequestRewarded)
      .Op("RequestRewardedInterstitial", &C::RequestRewardedInterstitial)
      .Op("ShowStatic", &C::ShowStatic)
      .Op("ShowInterstitial", &C::ShowInterstitial)
      .Op("ShowStaticAd", &C::ShowStaticAd)
      .Op("ShowInterstitialAd", &C::ShowInterstitialAd)
      .Op("DestroyStaticAd", &C::DestroyStaticAd)
      .Op("DestroyInterstitialAd", &C::DestroyInterstitialAd)
      .Op("EnableCounterBeforeAd", &C::EnableCounterBeforeAd)
      .Op("ShowAdAfterTheCounter", &C::ShowAdAfterTheCounter)
      .Op("ShowInterstitialAfterCounter", &C::ShowInterstitialAfterCounter)
      .Op("ShowStaticAdAfterCounter", &C::ShowStaticAdAfterCounter)
      .Op("ShowRewardedAdAfterCounter", &C::ShowRewardedAdAfterCounter)
      .Op("ShowAdsLoadingUI", &C::ShowAdsLoadingUI)
      .Op("DestroyAdsLoadingUI", &C::DestroyAdsLoadingUI)
      .Op("OnAdLoadingComplete", &C::OnAdLoadingComplete)
      .Op("ShowCrossPromo", &C::ShowCrossPromo)
      .Op("RequestAndLoadOpenAd", &C::RequestAndLoadOpenAd)
      .Op("RequestAppOpenAtStartOfGame", &C::RequestAppOpenAtStartOfGame)
      .Op("ShowAdIfAvailable", &C::ShowAdIfAvailable)
      .Op("ShowAppOpenAdAtFirstTimeIfAvailable", &C::ShowAppOpenAdAtFirstTimeIfAvailable)
      .Op("ShowRewardedAd", &C::ShowRewardedAd)
      .Op("ShowRewarded", &C::ShowRewarded)
      .Op("ShowRewardedInterstitialAd", &C::ShowRewardedInterstitialAd)
      .Op("ShowRewardedInterstitialAdFunc", &C::ShowRewardedInterstitialAdFunc)
      .Op("ShowRewardedInterstitial", &C::ShowRewardedInterstitial)
      .Op("ShowRewardedAdWithOrWithoutConfirmatation", &C::ShowRewardedAdWithOrWithoutConfirmatation)
      .Op("CheckWhichAdToShow", &C::CheckWhichAdToShow)
      .Op("GaveReward", &C::GaveReward)
      .Op("CancelRewardedAd", &C::CancelRewardedAd)
      .Op("NoReward", &C::NoReward)
      .Op("showNoRewardedAdDialog", &C::showNoRewardedAdDialog)
      .Op("NoRewardedAdAvailable", &C::NoRewardedAdAvailable)
      .Op("RewardUser", &C::RewardUser)
      .Op("DontRewardUser", &C::DontRewardUser)
      .Op("RewardedAdNotAvailable", &C::RewardedAdNotAvailable)
      .Op("updateUI", &C::updateUI)
      .Op("ShowAd", &C::ShowAdByNumber)
      .Op("ShowBannerAd", static_cast<void (C::*)()>(&C::ShowBannerAd))
      .Op("showNativeBannerAd", &C::showNativeBannerAd)
      .Op("ShowBanner", &C::ShowBanner)
      .Op("ShowAdaptivebanner", &C::ShowAdaptivebanner)
      .Op("ShowAdaptiveBannerAd", &C::ShowAdaptiveBannerAd)
      .Op("ShowNativebanner", &C::ShowNativebanner)
      .Op("HideBannerAd", static_cast<void (C::*)()>(&C::HideBannerAd))
      .Op("Hidebanner", &C::Hidebanner)
      .Op("HideAdaptiveBannerAd", &C::HideAdaptiveBannerAd)
      .Op("HideAdaptivebanner", &C::HideAdaptivebanner)
      .Op("hideNativeBannerAd", &C::hideNativeBannerAd)
      .Op("HideNativebanner", &C::HideNativebanner)
      .Op("DestroyBanner", &C::DestroyBanner)
      .Op("DestroyAdatvebanner", &C::DestroyAdatvebanner)
      .Op("DestroyNativebanner", &C::DestroyNativebanner)
      .Op("HideSdkBannerAd", &C::HideSdkBannerAd)
      .Op("HideSdkAdaptiveBannerAd", &C::HideSdkAdaptiveBannerAd)
      .Op("HideSdkNativeAd", &C::HideSdkNativeAd)
      .Op("RequestBannerAd", &C::RequestBannerAd)
      .Op("RequestAdaptiveBannerAd", &C::RequestAdaptiveBannerAd);
  // Registered so that its template can carry it. It offers no operations: its work arrives
  // through static functions that C++ code calls with a std::function, which is not something a
  // scene binding supplies.
  RegisterComponent<MainThreadDispatcher>();
  // start-up and consent
  RegisterComponent<DeviceSettingsManager>().Op("GetJsonText", &DeviceSettingsManager::GetJsonText);
  RegisterComponent<VeltromaInternetAvailability::ConnectionManager>();
  // OnConsentInfoUpdated and OnShowForm take the error text, where an empty string means success;
  // a binding that passes any text takes the failure path. All three operations continue the
  // component's current request, or make one if there is none yet. OnLoadConsentForm, which needs
  // a loaded form object, is left to C++ callers.
  RegisterComponent<GDPRScript>()
      .Op("LoadConsentForm", &GDPRScript::LoadConsentForm)
      .Op("OnConsentInfoUpdated", &GDPRScript::OnConsentInfoUpdated)
      .Op("OnShowForm", &GDPRScript::OnShowForm);
  RegisterComponent<ConsentScript>()
      .Op("Yes", &ConsentScript::Yes)
      .Op("No", &ConsentScript::No)
      .Op("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
      .Op("openTermPolicy", &ConsentScript::openTermPolicy);
  RegisterComponent<SplashLogoScenee>();
  // No operations are needed: the engine drives it through Start and Update, and its decisions are
  // made in Step.
  RegisterComponent<GarbageMemoryManager>();
  // full-screen and rewarded ads: the panels around them
  RegisterComponent<AdCountDown>();
  RegisterComponent<AdPanels>().Op("Accept", &AdPanels::Accept).Op("Decline", &AdPanels::Decline);
  // banners
  RegisterComponent<BannerBgManager>()
      .Op("SetDefaultBannerSize", &BannerBgManager::SetDefaultBannerSize)
      .Op("DestroyBannerBG", &BannerBgManager::DestroyBannerBG)
      .Op("SetDefaultAdaptiveBannerSize", &BannerBgManager::SetDefaultAdaptiveBannerSize)
      .Op("DestroyAdaptiveBannerBG", &BannerBgManager::DestroyAdaptiveBannerBG)
      .Op("SetDefaultNativeSize", &BannerBgManager::SetDefaultNativeSize)
      .Op("DestroyNativeG", &BannerBgManager::DestroyNativeG)
      .Op("Refresh", &BannerBgManager::Refresh);
  // cross-promotion
  RegisterComponent<CrossPromoManager>()
      .Op("ShowCrossPromotion", &CrossPromoManager::ShowCrossPromotion)
      .Op("ShowCrossPromo", &CrossPromoManager::ShowCrossPromo)
      .Op("DestroyCrossPromotion", &CrossPromoManager::DestroyCrossPromotion)
      .Op("FetchCrossPromos", &CrossPromoManager::FetchCrossPromos);
  RegisterComponent<CrossPromotionDialog>()
      .Op("GetGame", &CrossPromotionDialog::GetGame)
      .Op("CloseAd", &CrossPromotionDialog::CloseAd)
      .Op("HideNativeBanner", &CrossPromotionDialog::HideNativeBanner);
  // Registered ahead of VideoAdWidget, which names this type as its base; keep the two in this
  // order.
  RegisterComponent<AdWidget>().Op("Download", &AdWidget::Download);
  // Declares the link to AdWidget instead of listing Download a second time.
  RegisterComponent<VideoAdWidget>().Base<AdWidget>();
  // the rate dialog and the in-app review
  RegisterComponent<NativeAndroidRateDialogListener>()
      .Op("starsClicked", &NativeAndroidRateDialogListener::starsClicked)
      .Op("rateInStoreClicked", &NativeAndroidRateDialogListener::rateInStoreClicked)
      .Op("laterBtnClicked", &NativeAndroidRateDialogListener::laterBtnClicked);
  // Clicked takes no argument and passes the star's own object on to starsClicked. That is why a
  // star's button is bound to this operation, although starsClicked is registered as well for
  // callers that can supply the object.
  RegisterComponent<RateStar>().Op("Clicked", &RateStar::Clicked);
  // The capital L in the middle belongs to the name, and bindings must match it. This operation is
  // the menu's way out: its Update holds the time scale at 0 on every frame, so without a working
  // binding here the game would stay frozen.
  RegisterComponent<IOSRateMenuSupportManager>().Op("okButtonCLicked",
                                                    &IOSRateMenuSupportManager::okButtonCLicked);
  // Only the starter is offered. requireRate returns a coroutine task that has to be handed to
  // StartTask, which showRateMenu does.
  RegisterComponent<InappReviewManager>().Op("showRateMenu", &InappReviewManager::showRateMenu);
  // Can be bound from a component at any depth of the overlay, since destroyMe removes the whole
  // tree from its root.
  RegisterComponent<InAppLoadingMenu>().Op("destroyMe", &InAppLoadingMenu::destroyMe);
}
