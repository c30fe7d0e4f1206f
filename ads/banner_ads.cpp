// The controller's banners: three kinds, one view each, requested behind their gates, reused,
// hidden and destroyed as screens change, with the painted backgrounds kept in step.
#include <cmath>

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/banner_bg_manager.h"
#include "ads/cross_promo_manager.h"
#include "ads/garbage_memory_manager.h"
#include "ads/main_thread_dispatcher.h"
#include "ads/rate_dialog.h"
#include "ads/splash_consent.h"
#include "analytics/paid_ad_analytics.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/log.h"
#include "engine/platform/reachability.h"
#include "engine/scene_file/reflect.h"
#include "services/ads_network.h"
#include "services/banner_ad_overlay.h"

namespace {

using Kind = AdController::BannerAdTypes;

bool Reachable() {
  return engine::platform::InternetReachability() != engine::platform::NetworkReachability::NotReachable;
}

bool ValidKind(Kind kind) {
  const int k = static_cast<int>(kind);
  return k >= 0 && k <= 2;
}

// The view's events may come from the network's thread: their work runs on the main thread.
template <class F>
void OnMain(engine::Ref<AdController> self, F work) {
  MainThreadDispatcher::Enqueue([self, work]() mutable {
    if (AdController* c = self.get()) work(*c);
  });
}

}  // namespace

// ---- companions

void AdController::AttachCompanions() {
  crossPromoManager = scene_object()->GetComponent<CrossPromoManager>();
  iapInstance = scene_object()->GetComponent<InappReviewManager>();
  if (showBannerBackground) {
    BannerBgManager* painter = scene_object()->GetComponent<BannerBgManager>();
    bannerBGScript = painter ? painter : scene_object()->AddComponent<BannerBgManager>();
  }
  // The stand-in network draws its banners over the painted backgrounds.
  if (!scene_object()->GetComponent<services::BannerAdOverlay>())
    scene_object()->AddComponent<services::BannerAdOverlay>();
  if (!reviewDialogMethod) reviewDialogMethod = NativeAndroidRateDialogListener::Open;
  AdConstants::destroyBanner = [] {
    if (AdController* c = AdController::instance()) c->DestroyBannerAd(BannerAdTypes::BANNER);
  };
}

void AdController::AdAnalysis(const std::string& adType) {
  if (reportObserver) reportObserver("AdAnalysis", adType);
  if (VeltromaAnalysisManager* m = Analytics()) m->AdAnalysis(adType);
}

void AdController::PaidAdAnalytics(const std::string& adType, const services::ResponseInfo& info,
                                   const services::AdValue& value) {
  if (reportObserver) reportObserver("PaidAdAnalytics", adType);
  VeltromaAnalysisManager* m = Analytics();
  if (!m) return;
  analytics::ResponseInfo response;
  response.MediationAdapterClassName = info.mediation_adapter_class_name;
  analytics::AdValue paid;
  paid.Value = value.value_micros;
  paid.CurrencyCode = value.currency_code;
  if (value.precision >= 0 && value.precision <= 3)
    paid.Precision = static_cast<analytics::PrecisionType>(value.precision);
  m->PaidAdAnalytics(adType, response, paid);
}

// ---- backgrounds

void AdController::SizeBackground(BannerAdTypes type, const services::BannerView* view) {
  BannerBgManager* painter = bannerBGScript.get();
  if (!painter || !Reachable()) return;
  if (type == BannerAdTypes::BANNER) painter->SetBannerSize(view);
  if (type == BannerAdTypes::ADAPTIVE) painter->SetAdaptivBannerSize(view);
  if (type == BannerAdTypes::NATIVE) painter->SetNativeSize(view);
}

void AdController::DefaultBackground(BannerAdTypes type) {
  BannerBgManager* painter = bannerBGScript.get();
  if (!painter) return;
  if (type == BannerAdTypes::BANNER) painter->SetDefaultBannerSize();
  if (type == BannerAdTypes::ADAPTIVE) painter->SetDefaultAdaptiveBannerSize();
  if (type == BannerAdTypes::NATIVE) painter->SetDefaultNativeSize();
}

void AdController::ClearBackground(BannerAdTypes type) {
  BannerBgManager* painter = bannerBGScript.get();
  if (!painter) return;
  if (type == BannerAdTypes::BANNER) painter->DestroyBannerBG();
  if (type == BannerAdTypes::ADAPTIVE) painter->DestroyAdaptiveBannerBG();
  if (type == BannerAdTypes::NATIVE) painter->DestroyNativeG();
}

// ---- show, hide, destroy

void AdController::ShowBannerAd(BannerAdTypes type) {
  if (!ValidKind(type)) {
    engine::LogWarning("AdController.ShowBannerAd: " + std::to_string(static_cast<int>(type)) +
                       " is no banner kind (0 banner, 1 adaptive, 2 native)");
    return;
  }
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus()) {
    if (type == BannerAdTypes::BANNER) RequestBannerAd();
    if (type == BannerAdTypes::ADAPTIVE) RequestAdaptiveBannerAd();
    if (type == BannerAdTypes::NATIVE) RequestNativeBannerAd(0, 0);
    return;
  }
  // Not confirmed online: only the placeholder, where the device has some network.
  if (AdConstants::shouldDisplayAds() && Reachable()) DefaultBackground(type);
}

void AdController::ShowBannerAd() {
  if (RemoteFlag("Banner_Ad_Active")) ShowBannerAd(BannerAdTypes::BANNER);
}

void AdController::showNativeBannerAd() {
  if (RemoteFlag("BigBanner_Ad_Active")) ShowBannerAd(BannerAdTypes::NATIVE);
}

void AdController::HideBannerAd(BannerAdTypes type) {
  if (!ValidKind(type)) {
    engine::LogWarning("AdController.HideBannerAd: " + std::to_string(static_cast<int>(type)) +
                       " is no banner kind (0 banner, 1 adaptive, 2 native)");
    return;
  }
  if (type == BannerAdTypes::BANNER) HideSdkBannerAd();
  if (type == BannerAdTypes::ADAPTIVE) HideSdkAdaptiveBannerAd();
  if (type == BannerAdTypes::NATIVE) HideSdkNativeAd();
  ClearBackground(type);
}

void AdController::DestroyBannerAd(BannerAdTypes type) {
  if (!ValidKind(type)) {
    engine::LogWarning("AdController.DestroyBannerAd: " + std::to_string(static_cast<int>(type)) +
                       " is no banner kind (0 banner, 1 adaptive, 2 native)");
    return;
  }
  if (type == BannerAdTypes::BANNER) DestroySdkBannerAd();
  if (type == BannerAdTypes::ADAPTIVE) DestroySdkAdaptiveAd();
  if (type == BannerAdTypes::NATIVE) DestroySdkNativeAd();
  ClearBackground(type);
}

void AdController::HideSdkBannerAd() {
  if (bannerView) bannerView->Hide();
}
void AdController::HideSdkAdaptiveBannerAd() {
  if (adaptiveBannerView) adaptiveBannerView->Hide();
}
void AdController::HideSdkNativeAd() {
  if (nativeBannerView) nativeBannerView->Hide();
}

void AdController::DestroySdkBannerAd() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
}
void AdController::DestroySdkAdaptiveAd() {
  if (adaptiveBannerView) adaptiveBannerView->Destroy();
  adaptiveBannerView.reset();
}
void AdController::DestroySdkNativeAd() {
  if (nativeBannerView) nativeBannerView->Destroy();
  nativeBannerView.reset();
}

// ---- requests

void AdController::RequestBannerAd() {
  if (ANDROID_Banner.empty() || isBannerAdBeingRequested || !AdConstants::showBannerAd) {
    DefaultBackground(BannerAdTypes::BANNER);
    return;
  }
  Progress("------ REQUESTING BANNER AD -------");
  if (bannerView) {
    SizeBackground(BannerAdTypes::BANNER, bannerView.get());
    bannerView->Show();
    BannerAdLoadingSuccessful();
    return;
  }
  Banner_adSize = HasSmartbanner ? services::AdSize::SmartBanner() : services::AdSize::Banner();
  bannerView = services::AdsNetwork::Instance().LoadBanner(ANDROID_Banner, Banner_adSize, banner_Position);
  SizeBackground(BannerAdTypes::BANNER, bannerView.get());
  ListenToAdEventsNormalBanner();
  isBannerAdBeingRequested = true;
}

void AdController::RequestAdaptiveBannerAd() {
  if (ANDROID_Banner.empty() || isAdaptiveBannerBeingRequested || !AdConstants::showAdaptiveBannerAd) {
    if (Reachable()) DefaultBackground(BannerAdTypes::ADAPTIVE);
    return;
  }
  Progress("------ REQUESTING ADAPTIVE BANNER AD -------");
  if (adaptiveBannerView) {
    adaptiveBannerView->Show();
    SizeBackground(BannerAdTypes::ADAPTIVE, adaptiveBannerView.get());
    AdaptiveBannerAdLoadingSuccessful();
    return;
  }
  const float width_dp = BannerBgManager::ScreenSize().x * 160.0f / BannerBgManager::DpToPixels(160.0f);
  const services::AdSize size = services::AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(
      std::isfinite(width_dp) ? static_cast<int>(width_dp) : 0);
  adaptiveBannerView =
      services::AdsNetwork::Instance().LoadBanner(ANDROID_Banner, size, adaptiveBannerPosition);
  SizeBackground(BannerAdTypes::ADAPTIVE, adaptiveBannerView.get());
  ListenToAdEventsAdaptiveBannerAd();
  isAdaptiveBannerBeingRequested = true;
}

void AdController::RequestNativeBannerAd(float, int) {
  if (ANDROID_NativeBanner.empty() || isNativeBannerAdBeingRequested || !AdConstants::showNativeBannerAd) {
    if (Reachable()) DefaultBackground(BannerAdTypes::NATIVE);
    return;
  }
  Progress("------ REQUESTING NATIVE BANNER AD -------");
  if (nativeBannerView) {
    SizeBackground(BannerAdTypes::NATIVE, nativeBannerView.get());
    nativeBannerView->Show();
    NativeBannerShow();
    return;
  }
  nativeBannerView = services::AdsNetwork::Instance().LoadBanner(
      ANDROID_NativeBanner, services::AdSize::MediumRectangle(), nativebannerPosition);
  SizeBackground(BannerAdTypes::NATIVE, nativeBannerView.get());
  ListenToAdEventsNativeBannerAd();
  isNativeBannerAdBeingRequested = true;
}

// ---- events

void AdController::BannerAdLoadingSuccessful() {
  if (bannerLoadingSuccessfulMethod) bannerLoadingSuccessfulMethod();
}
void AdController::BannerLoadingFailed() {
  if (bannerLoadingFailedMethod) bannerLoadingFailedMethod();
}
void AdController::AdaptiveBannerAdLoadingSuccessful() {
  if (adaptiveBannerLoadingSuccessfulMethod) adaptiveBannerLoadingSuccessfulMethod();
}
void AdController::AdaptiveBannerLoadingFailed() {
  if (adaptiveBannerLoadingFailedMethod) adaptiveBannerLoadingFailedMethod();
}
void AdController::NativeBannerShow() {
  if (nativeBannerShowMethod) nativeBannerShowMethod();
}
void AdController::NativeBannerLoadingFailed() {
  if (nativeBannerLoadingFailedMethod) nativeBannerLoadingFailedMethod();
}

namespace {

// The handlers every kind shares; `view` is the kind's slot, so a view that was destroyed
// and replaced meanwhile is not touched by its late answers.
struct BannerHandlers {
  const char* loaded;
  const char* failed;
  const char* analysis;  // AdAnalysis name on load; empty: none
  const char* showing;
  const char* showing_analysis;
  std::shared_ptr<services::BannerView> AdController::*view;
  bool AdController::*in_flight;
  void (AdController::*raise_loaded)();
  void (AdController::*raise_failed)();
};

void Listen(AdController& controller, const BannerHandlers& h, Kind kind) {
  std::shared_ptr<services::BannerView> view = controller.*h.view;
  if (!view) return;
  engine::Ref<AdController> self(&controller);
  std::weak_ptr<services::BannerView> weak = view;
  auto mine = [weak, h](AdController& c) {
    std::shared_ptr<services::BannerView> v = weak.lock();
    return v && c.*h.view == v;
  };
  view->OnBannerAdLoaded = [self, h, mine] {
    AdController* c = self.get();
    if (!c || !mine(*c)) return;
    if (c->showLogs) engine::Log(h.loaded);
    c->AdAnalysis(h.analysis);
    c->*h.in_flight = false;
    (c->*h.raise_loaded)();
  };
  view->OnBannerAdLoadFailed = [self, h, mine, kind](const services::AdError&) {
    AdController* c = self.get();
    if (!c || !mine(*c)) return;
    if (c->showLogs) engine::Log(h.failed);
    c->*h.in_flight = false;
    if (kind == Kind::BANNER) c->DestroySdkBannerAd();
    if (kind == Kind::ADAPTIVE) c->DestroySdkAdaptiveAd();
    if (kind == Kind::NATIVE) c->DestroySdkNativeAd();
    (c->*h.raise_failed)();
  };
  view->OnAdPaid = [self, weak, kind](const services::AdValue& value) {
    OnMain(self, [weak, kind, value](AdController& c) {
      const std::string amount = std::to_string(value.value_micros);
      if (kind == Kind::NATIVE) engine::Log("Banner view paid " + amount + " " + value.currency_code + ".");
      if (!c.sendAdPaidEvents) return;
      std::shared_ptr<services::BannerView> v = weak.lock();
      const services::ResponseInfo info = v ? v->GetResponseInfo() : services::ResponseInfo{};
      if (kind == Kind::BANNER) {
        engine::Log("Banner view paid " + amount + " " + value.currency_code + ".");
        engine::Log("------ PAID EVENT BannerAd -------");
        c.PaidAdAnalytics("BANNER", info, value);
      } else if (kind == Kind::ADAPTIVE) {
        engine::Log("------ PAID EVENT Adaptive BannerAd -------");
        c.PaidAdAnalytics("ADAPTIVE", info, value);
      } else {
        c.PaidAdAnalytics("NATIVE", info, value);
        engine::Log("------ PAID EVENT NATIVE BANNER -------");
      }
    });
  };
  view->OnAdImpressionRecorded = [self] {
    OnMain(self, [](AdController&) { engine::Log("Banner view recorded an impression."); });
  };
  view->OnAdClicked = [self] {
    OnMain(self, [](AdController&) { engine::Log("Banner view was clicked."); });
  };
  view->OnAdFullScreenContentOpened = [self, h] {
    OnMain(self, [h](AdController& c) {
      if (c.showLogs) engine::Log(h.showing);
      c.*h.in_flight = false;
      if (*h.showing_analysis) c.AdAnalysis(h.showing_analysis);
    });
  };
  view->OnAdFullScreenContentClosed = [self] {
    OnMain(self, [](AdController&) { engine::Log("Banner view full screen content closed."); });
  };
}

}  // namespace

void AdController::ListenToAdEventsNormalBanner() {
  Listen(*this,
         {"------ BANNER AD LOADED -------", "------ LOAD FAILED BANNER AD -------", "BANNER",
          "------ SHOWING BANNER AD -------", "BANNER", &AdController::bannerView,
          &AdController::isBannerAdBeingRequested, &AdController::BannerAdLoadingSuccessful,
          &AdController::BannerLoadingFailed},
         Kind::BANNER);
}

void AdController::ListenToAdEventsAdaptiveBannerAd() {
  Listen(*this,
         {"------ ADAPTIVE BANNER AD LOADED -------", "------ LOAD FAILED ADAPTIVE BANNER AD -------",
          "ADAPTIVE_BANNER", "------ SHOWING ADAPTIVE BANNER AD -------", "ADAPTIVE_BANNER",
          &AdController::adaptiveBannerView, &AdController::isAdaptiveBannerBeingRequested,
          &AdController::AdaptiveBannerAdLoadingSuccessful, &AdController::AdaptiveBannerLoadingFailed},
         Kind::ADAPTIVE);
}

void AdController::ListenToAdEventsNativeBannerAd() {
  Listen(*this,
         {"------ NATIVE BANNER AD LOADED -------", "------ LOAD FAILED NATIVE BANNER AD -------",
          "NATIVE_BANNER", "------ SHOWING NATIVE BANNER AD -------", "", &AdController::nativeBannerView,
          &AdController::isNativeBannerAdBeingRequested, &AdController::NativeBannerShow,
          &AdController::NativeBannerLoadingFailed},
         Kind::NATIVE);
}
