/*
 * Keeps the single ad controller of the run and passes a request to the part that handles its
 * format. The constructor gives the parts callbacks to one another, OnCreate registers the first
 * controller as the instance and host, and a later controller marks itself a duplicate and
 * destroys its object. After that, calls arrive from the game state through ChangeState, from
 * regained focus, or directly through ShowAd and LoadAd, where a switch on the ad type picks the
 * part. AdState holds the shared flags and the hooks that code outside the controller calls.
 */
#include "ads/ad_controller.h"

#include <cmath>
#include <limits>

#include "ads/ad_reports.h"
#include "ads/banner_bg_manager.h"
#include "ads/cross_promo_manager.h"
#include "ads/rate_dialog.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "services/banner_ad_overlay.h"

namespace {
// OnDestroy relies on this reference being able to report that its object is already destroyed,
// which a raw pointer could not do.
engine::Ref<AdController> g_instance;  // main thread only
}  // namespace

AdController* AdController::instance() { return g_instance.get(); }

// The calls one part makes to another, all through the controller.
AdController::AdController() {
  // The callbacks capture this without a guard, which relies on the parts being members that live
  // exactly as long as the controller.
  startup_.Wire({.loadAd = [this](AdType type) { LoadAd(type); },
                 .allowShowing = [this] { fullScreen_.AllowShowing(); }});
  fullScreen_.Wire({.showCrossPromo = [this](bool rewarded) { crossPromo_.ShowCrossPromo(rewarded); },
                    .showRewardedAfterCounter = [this] { rewarded_.ShowRewardedAdAfterCounter(); },
                    .attachRewardedHandlers =
                        [this](AdType type, const AdPtr& ad) { rewarded_.AttachHandlers(type, ad); }});
  appOpen_.Wire({.hideBanners =
                     [this] {
                       banners_.HideBannerAd(BannerAdTypes::BANNER);
                       banners_.HideBannerAd(BannerAdTypes::NATIVE);
                     },
                 .showBanner = [this] { banners_.ShowBannerAd(); }});
  rewarded_.Wire({.canShowCrossPromotions = [this] { return crossPromo_.CanShowCrossPromotions(); },
                  .showCrossPromo = [this](bool rewarded) { crossPromo_.ShowCrossPromo(rewarded); }});
}

// ---- lifecycle

void AdController::OnCreate() {
  // A second controller destroys its whole scene object and returns before it installs anything,
  // so the first one's registration and hooks stay in force. The flag makes Start, OnEnable and
  // focus changes do nothing if the engine still delivers them to the duplicate.
  if (AdController* first = g_instance.get(); first && first != this) {
    duplicate_ = true;
    engine::Destroy(scene_object());
    return;
  }
  // The instance and the host are set before the parts start, so code that looks up either one
  // during start-up finds this controller.
  g_instance = this;
  AdHost::Install(this, this);
  AttachCompanions();
  startup_.OnCreate();
  fullScreen_.SetUpFullScreenPanels();
  // A controller placed under a parent is not marked to survive scene loads, even with the setting
  // on.
  if (Active_DontdestroyOnLoad && scene_object()->parent() == nullptr) scene_object()->DontDestroyOnLoad();
  if (AdState::Get().instanceChanged) AdState::Get().instanceChanged(this);
}

void AdController::Start() {
  if (duplicate_) return;
  startup_.Start();
}

void AdController::OnDestroy() {
  startup_.OnDestroy();
  // The second test covers a reference that already reports its object destroyed and so may no
  // longer return this. A duplicate is ruled out there, or its end could clear the registration of
  // the first controller.
  if (g_instance.get() == this || (!duplicate_ && g_instance.destroyed())) {
    g_instance.reset();
    AdHost::Install(nullptr, nullptr);
    if (AdState::Get().instanceChanged) AdState::Get().instanceChanged(nullptr);
  }
}

void AdController::OnEnable() {
  if (duplicate_) return;
  fullScreen_.OnEnable();
  rewarded_.OnEnable();
}

void AdController::OnDisable() {
  fullScreen_.OnDisable();
  rewarded_.OnDisable();
}

void AdController::Update() { rewarded_.Update(); }

void AdController::OnFocusChanged(bool has_focus) {
  if (duplicate_) return;
  if (!has_focus) {
    engine::Log("=============== GAME PAUSED ===================");
    return;
  }
  engine::Log("=============== GAME UNPAUSED ===================");
  rewarded_.OnFocusRegained();
  // Coming back to the game can itself show an app-open ad, but an absent or false remote key
  // means none. The rewarded part has been told of the focus first.
  if (RemoteFlag("AppOpen_Ad_Active")) ShowAd(AdType::OPEN_AD);
}

void AdController::AttachCompanions() {
  crossPromo_.crossPromoManager = scene_object()->GetComponent<CrossPromoManager>();
  iapInstance = scene_object()->GetComponent<InappReviewManager>();
  if (showBannerBackground) {
    BannerBgManager* painter = scene_object()->GetComponent<BannerBgManager>();
    // A painter already placed on the object is used before a new one is added, so the object does
    // not end up with two.
    bannerBGScript = painter ? painter : scene_object()->AddComponent<BannerBgManager>();
  }
  // The stand-in network draws its banners over the painted backgrounds.
  if (!scene_object()->GetComponent<services::BannerAdOverlay>())
    scene_object()->AddComponent<services::BannerAdOverlay>();
  // Filled in when it is still empty, so a dialog chosen before the controller was created is
  // kept.
  if (!AdState::Get().reviewDialogMethod)
    AdState::Get().reviewDialogMethod = NativeAndroidRateDialogListener::Open;
  // The lambda captures nothing, so it converts to the plain function pointer that AdConstants
  // reads. It looks the controller up when called, and does nothing if there is none by then.
  AdState::Get().destroyBanner = [] {
    if (AdController* c = AdController::instance()) c->DestroyBannerAd(BannerAdTypes::BANNER);
  };
}

InappReviewManager* AdController::InAppReview() const { return iapInstance.get(); }

// ---- what the game calls: the format picks its part

void AdController::ShowAd(AdType type) {
  switch (type) {
    case AdType::STATIC:
    case AdType::INTERSTITIAL:
      fullScreen_.ShowAd(type);
      break;
    case AdType::REWARDED:
    case AdType::REWARDED_INTERSTITIAL:
      rewarded_.ShowAd(type);
      break;
    case AdType::OPEN_AD:
      appOpen_.ShowAd();
      break;
    // ShowAdByNumber casts a plain integer to the type, so a number without a case lands here and
    // is logged instead of acted on.
    default:
      engine::LogWarning("AdController.ShowAd: there is no ad type " +
                         std::to_string(static_cast<int>(type)));
      break;
  }
}

void AdController::ChangeState() {
  using S = AdState::States;
  switch (AdState::Get().currentState) {
    case S::OnGameOver:
      ShowAd(AdType::INTERSTITIAL);
      break;
    case S::OnBecomeActive:
      if (showAdsOnBecomeActive) ShowAd(AdType::STATIC);
      break;
    case S::OnPlaying:
    case S::OnMainMenu:
    case S::OnHalfSummaryMenu:
      ShowAd(AdType::STATIC);
      break;
    case S::OnPause:
      // A count of 1 asks for a static ad, 2 for an interstitial, 3 for static again. The count
      // moves on whether or not an ad appears.
      ShowAd(staticAdCount % 2 != 0 ? AdType::STATIC : AdType::INTERSTITIAL);
      // Wraps instead of overflowing; an odd start keeps the alternation beginning with static.
      staticAdCount = staticAdCount == std::numeric_limits<int>::max() ? 1 : staticAdCount + 1;
      break;
    case S::OnRewarded:
      ShowAd(AdType::REWARDED);
      break;
    case S::OnRewardedInterstitial:
      ShowAd(AdType::REWARDED_INTERSTITIAL);
      break;
    case S::OnMoreGames:
    case S::Default:
      break;
  }
}

void AdController::LoadAd(AdType type) {
  switch (type) {
    case AdType::STATIC:
      fullScreen_.RequestStatic();
      break;
    case AdType::INTERSTITIAL:
      fullScreen_.RequestInterstitial();
      break;
    case AdType::REWARDED:
      // Loading of the rewarded formats belongs to the full-screen part, although rewarded_ shows
      // them.
      fullScreen_.RequestRewarded();
      break;
    case AdType::REWARDED_INTERSTITIAL:
      fullScreen_.RequestRewardedInterstitial();
      break;
    case AdType::OPEN_AD:
      appOpen_.RequestAndLoadOpenAd();
      break;
    default:
      engine::LogWarning("AdController.LoadAd: there is no ad type " +
                         std::to_string(static_cast<int>(type)));
      break;
  }
}

// ---- the rest of the designer's operations

void AdController::TimeScaleValue(float val) {
  // NaN and the infinities are refused here; zero and negative values are finite and go on to the
  // engine.
  if (!std::isfinite(val)) {
    engine::LogWarning(
        "AdController.TimeScaleValue: the time scale must be a finite number; it stays as it is");
    return;
  }
  engine::SetTimeScale(val);
}

void AdController::PromptRateMenu(bool ratePopUp) {
  // Once the player has rated, the stored 0 ends the call here, before the native banner is taken
  // down.
  if (!AdConstants::shouldDisplayRateMenu()) return;
  (void)ratePopUp;
  DestroyBannerAd(BannerAdTypes::NATIVE);
  if (AdState::Get().reviewDialogMethod) AdState::Get().reviewDialogMethod();
}

engine::Task AdController::showingIOSRate(bool) { co_await engine::NextFrame{}; }

void AdController::AdAnalysis(const std::string& adType) { ad_reports::AdAnalysis(*this, adType); }

void AdController::PaidAdAnalytics(const std::string& adType, const services::ResponseInfo& info,
                                   const services::AdValue& value) {
  ad_reports::PaidAdAnalytics(*this, adType, info, value);
}
