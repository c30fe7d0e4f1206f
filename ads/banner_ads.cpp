/*
 * Requests, shows, hides and destroys three banner kinds, each with its own view slot, in-flight
 * flag and painted background. ShowBannerAd checks the kind and the gates, then a Request method
 * either shows the view already in the slot or loads one, sizes the background to it and attaches
 * the handlers through Listen. The load answer clears the in-flight flag and raises the matching
 * one-slot event of AdState; a failed load also empties the slot, so that the next request loads
 * again. Without confirmed internet, or when a request is refused, a default background may stand
 * in for the ad.
 */
#include "ads/banner_ads.h"

#include <cmath>

#include "ads/ad_constants.h"
#include "ads/ad_reports.h"
#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "ads/banner_bg_manager.h"
#include "ads/main_thread_dispatcher.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/platform/reachability.h"

namespace {

using Kind = services::BannerAdTypes;

bool Reachable() {
  return engine::platform::InternetReachability() != engine::platform::NetworkReachability::NotReachable;
}

// An enum class can hold an int that a caller casts into it, so 3 or -1 is stopped here; the
// chains of kind tests below would otherwise pass it by without a word.
bool ValidKind(Kind kind) {
  const int k = static_cast<int>(kind);
  return k >= 0 && k <= 2;
}

void Raise(const std::function<void()>& event) {
  if (event) event();
}

}  // namespace

BannerAds::BannerAds(engine::Behaviour& owner, AdSettings& settings,
                     const engine::Ref<BannerBgManager>& painter)
    : owner_(owner), settings_(settings), painter_(painter) {}

// ---- backgrounds

void BannerAds::SizeBackground(BannerAdTypes type, const services::BannerView* view) {
  // The painter is a separate object that may be gone, so it is looked up on each call; without it
  // the background is skipped and the ad goes on.
  BannerBgManager* painter = painter_.get();
  if (!painter || !Reachable()) return;
  if (type == Kind::BANNER) painter->SetBannerSize(view);
  if (type == Kind::ADAPTIVE) painter->SetAdaptivBannerSize(view);
  if (type == Kind::NATIVE) painter->SetNativeSize(view);
}

void BannerAds::DefaultBackground(BannerAdTypes type) {
  BannerBgManager* painter = painter_.get();
  if (!painter) return;
  if (type == Kind::BANNER) painter->SetDefaultBannerSize();
  if (type == Kind::ADAPTIVE) painter->SetDefaultAdaptiveBannerSize();
  if (type == Kind::NATIVE) painter->SetDefaultNativeSize();
}

// There is no network test here, unlike in SizeBackground: a background has to come down offline
// as well.
void BannerAds::ClearBackground(BannerAdTypes type) {
  BannerBgManager* painter = painter_.get();
  if (!painter) return;
  if (type == Kind::BANNER) painter->DestroyBannerBG();
  if (type == Kind::ADAPTIVE) painter->DestroyAdaptiveBannerBG();
  if (type == Kind::NATIVE) painter->DestroyNativeG();
}

// ---- show, hide, destroy

void BannerAds::ShowBannerAd(BannerAdTypes type) {
  if (!ValidKind(type)) {
    engine::LogWarning("AdController.ShowBannerAd: " + std::to_string(static_cast<int>(type)) +
                       " is no banner kind (0 banner, 1 adaptive, 2 native)");
    return;
  }
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus()) {
    if (type == Kind::BANNER) RequestBannerAd();
    if (type == Kind::ADAPTIVE) RequestAdaptiveBannerAd();
    if (type == Kind::NATIVE) RequestNativeBannerAd(0, 0);
    return;
  }
  // Not confirmed online: only the placeholder, where the device has some network.
  if (AdConstants::shouldDisplayAds() && Reachable()) DefaultBackground(type);
}

// The remote flag is tested only on this way in; ShowBannerAd(type) does not look at it.
void BannerAds::ShowBannerAd() {
  if (AdConstants::RemoteFlag("Banner_Ad_Active")) ShowBannerAd(Kind::BANNER);
}

void BannerAds::showNativeBannerAd() {
  if (AdConstants::RemoteFlag("BigBanner_Ad_Active")) ShowBannerAd(Kind::NATIVE);
}

void BannerAds::HideBannerAd(BannerAdTypes type) {
  if (!ValidKind(type)) {
    engine::LogWarning("AdController.HideBannerAd: " + std::to_string(static_cast<int>(type)) +
                       " is no banner kind (0 banner, 1 adaptive, 2 native)");
    return;
  }
  if (type == Kind::BANNER) HideSdkBannerAd();
  if (type == Kind::ADAPTIVE) HideSdkAdaptiveBannerAd();
  if (type == Kind::NATIVE) HideSdkNativeAd();
  ClearBackground(type);
}

void BannerAds::DestroyBannerAd(BannerAdTypes type) {
  if (!ValidKind(type)) {
    engine::LogWarning("AdController.DestroyBannerAd: " + std::to_string(static_cast<int>(type)) +
                       " is no banner kind (0 banner, 1 adaptive, 2 native)");
    return;
  }
  if (type == Kind::BANNER) DestroySdkBannerAd();
  if (type == Kind::ADAPTIVE) DestroySdkAdaptiveAd();
  if (type == Kind::NATIVE) DestroySdkNativeAd();
  ClearBackground(type);
}

// Hiding leaves the view in its slot, so a later request finds it and shows it again without a
// load.
void BannerAds::HideSdkBannerAd() {
  if (bannerView) bannerView->Hide();
}
void BannerAds::HideSdkAdaptiveBannerAd() {
  if (adaptiveBannerView) adaptiveBannerView->Hide();
}
void BannerAds::HideSdkNativeAd() {
  if (nativeBannerView) nativeBannerView->Hide();
}

// Emptying the slot does two things: the next request has to load a new view, and late load
// answers of the old one fail the slot test in Listen.
void BannerAds::DestroySdkBannerAd() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
}
void BannerAds::DestroySdkAdaptiveAd() {
  if (adaptiveBannerView) adaptiveBannerView->Destroy();
  adaptiveBannerView.reset();
}
void BannerAds::DestroySdkNativeAd() {
  if (nativeBannerView) nativeBannerView->Destroy();
  nativeBannerView.reset();
}

// ---- requests

void BannerAds::RequestBannerAd() {
  // While a load is in flight its view is already in the slot, so this test has to come before the
  // one on bannerView, which would show the view and report success too early.
  if (settings_.ANDROID_Banner.empty() || isBannerAdBeingRequested || !AdState::Get().showBannerAd) {
    DefaultBackground(Kind::BANNER);
    return;
  }
  settings_.Progress("------ REQUESTING BANNER AD -------");
  if (bannerView) {
    SizeBackground(Kind::BANNER, bannerView.get());
    bannerView->Show();
    BannerAdLoadingSuccessful();
    return;
  }
  Banner_adSize = settings_.HasSmartbanner ? services::AdSize::SmartBanner() : services::AdSize::Banner();
  bannerView = services::AdsNetwork::Instance().LoadBanner(settings_.ANDROID_Banner, Banner_adSize,
                                                           settings_.banner_Position);
  SizeBackground(Kind::BANNER, bannerView.get());
  ListenToAdEventsNormalBanner();
  // Cleared by the load answer or a full-screen opening of this view; until then further requests
  // end at the first test.
  isBannerAdBeingRequested = true;
}

void BannerAds::RequestAdaptiveBannerAd() {
  if (settings_.ANDROID_Banner.empty() || isAdaptiveBannerBeingRequested ||
      !AdState::Get().showAdaptiveBannerAd) {
    if (Reachable()) DefaultBackground(Kind::ADAPTIVE);
    return;
  }
  settings_.Progress("------ REQUESTING ADAPTIVE BANNER AD -------");
  if (adaptiveBannerView) {
    adaptiveBannerView->Show();
    SizeBackground(Kind::ADAPTIVE, adaptiveBannerView.get());
    AdaptiveBannerAdLoadingSuccessful();
    return;
  }
  // Converts the screen width from pixels to dp by asking how many pixels 160 dp take: if that is
  // 320, a screen 1920 px wide gives 1920 * 160 / 320 = 960 dp.
  const float width_dp = BannerBgManager::ScreenSize().x * 160.0f / BannerBgManager::DpToPixels(160.0f);
  // A zero from DpToPixels makes the quotient infinite or NaN, and converting that to int is
  // undefined, so width 0 is passed instead.
  const services::AdSize size = services::AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(
      std::isfinite(width_dp) ? static_cast<int>(width_dp) : 0);
  adaptiveBannerView = services::AdsNetwork::Instance().LoadBanner(settings_.ANDROID_Banner, size,
                                                                   settings_.adaptiveBannerPosition);
  SizeBackground(Kind::ADAPTIVE, adaptiveBannerView.get());
  ListenToAdEventsAdaptiveBannerAd();
  isAdaptiveBannerBeingRequested = true;
}

// Both parameters are ignored: the place comes from nativebannerPosition and the size is the
// medium rectangle.
void BannerAds::RequestNativeBannerAd(float, int) {
  if (settings_.ANDROID_NativeBanner.empty() || isNativeBannerAdBeingRequested ||
      !AdState::Get().showNativeBannerAd) {
    if (Reachable()) DefaultBackground(Kind::NATIVE);
    return;
  }
  settings_.Progress("------ REQUESTING NATIVE BANNER AD -------");
  if (nativeBannerView) {
    SizeBackground(Kind::NATIVE, nativeBannerView.get());
    nativeBannerView->Show();
    NativeBannerShow();
    return;
  }
  nativeBannerView = services::AdsNetwork::Instance().LoadBanner(
      settings_.ANDROID_NativeBanner, services::AdSize::MediumRectangle(), settings_.nativebannerPosition);
  SizeBackground(Kind::NATIVE, nativeBannerView.get());
  ListenToAdEventsNativeBannerAd();
  isNativeBannerAdBeingRequested = true;
}

// ---- events

void BannerAds::BannerAdLoadingSuccessful() { Raise(AdState::Get().bannerLoadingSuccessfulMethod); }
void BannerAds::BannerLoadingFailed() { Raise(AdState::Get().bannerLoadingFailedMethod); }
void BannerAds::AdaptiveBannerAdLoadingSuccessful() {
  Raise(AdState::Get().adaptiveBannerLoadingSuccessfulMethod);
}
void BannerAds::AdaptiveBannerLoadingFailed() { Raise(AdState::Get().adaptiveBannerLoadingFailedMethod); }
void BannerAds::NativeBannerShow() { Raise(AdState::Get().nativeBannerShowMethod); }
void BannerAds::NativeBannerLoadingFailed() { Raise(AdState::Get().nativeBannerLoadingFailedMethod); }

// The handlers every kind shares; `view` is the kind's slot, so a view that was destroyed
// and replaced meanwhile is not touched by its late answers.
struct BannerAds::Handlers {
  const char* loaded;
  const char* failed;
  const char* analysis;  // AdAnalysis name on load; empty: none
  const char* showing;
  const char* showing_analysis;
  // Pointers to members let one Listen serve the three kinds: the handlers reach the slot, the
  // flag and the events of their kind through them.
  std::shared_ptr<services::BannerView> BannerAds::*view;
  bool BannerAds::*in_flight;
  void (BannerAds::*raise_loaded)();
  void (BannerAds::*raise_failed)();
};

void BannerAds::Listen(const Handlers& h, Kind kind) {
  std::shared_ptr<services::BannerView> view = this->*h.view;
  if (!view) return;
  engine::Ref<engine::Behaviour> owner(&owner_);
  BannerAds* self = this;
  // The handlers are stored in the view, so a shared_ptr captured in them would keep the view
  // alive through itself.
  std::weak_ptr<services::BannerView> weak = view;
  // The view's events may come from the network's thread: their work runs on the main thread.
  auto on_main = [owner, self](auto work) {
    // owner is tested when the queued work runs, not when it is queued: the component may go in
    // between, and self is a plain pointer that keeps nothing alive.
    MainThreadDispatcher::Enqueue([owner, self, work]() mutable {
      if (owner) work(*self);
    });
  };
  // True while the slot still holds the very view these handlers were attached to. Once a first
  // view is destroyed and a second requested, a late answer from the first is dropped and cannot
  // clear the flag of the second.
  auto mine = [weak, h](BannerAds& b) {
    std::shared_ptr<services::BannerView> v = weak.lock();
    return v && b.*h.view == v;
  };
  view->OnBannerAdLoaded = [owner, self, h, mine] {
    if (!owner || !mine(*self)) return;
    if (self->settings_.showLogs) engine::Log(h.loaded);
    ad_reports::AdAnalysis(self->settings_, h.analysis);
    // Lowered before the event is raised, so that a subscriber asking for this kind again from
    // inside its callback is not turned away.
    self->*h.in_flight = false;
    (self->*h.raise_loaded)();
  };
  view->OnBannerAdLoadFailed = [owner, self, h, mine, kind](const services::AdError&) {
    if (!owner || !mine(*self)) return;
    if (self->settings_.showLogs) engine::Log(h.failed);
    self->*h.in_flight = false;
    // A view whose load failed would otherwise stay in the slot, and the next request would show
    // it instead of loading. The slot is emptied before raise_failed, so a subscriber can request
    // anew at once.
    if (kind == Kind::BANNER) self->DestroySdkBannerAd();
    if (kind == Kind::ADAPTIVE) self->DestroySdkAdaptiveAd();
    if (kind == Kind::NATIVE) self->DestroySdkNativeAd();
    (self->*h.raise_failed)();
  };
  // There is no slot test here: a payment still counts when its view has been replaced. The value
  // is copied because the work runs later than the callback.
  view->OnAdPaid = [on_main, weak, kind](const services::AdValue& value) {
    on_main([weak, kind, value](BannerAds& b) {
      const std::string amount = std::to_string(value.value_micros);
      if (kind == Kind::NATIVE) engine::Log("Banner view paid " + amount + " " + value.currency_code + ".");
      if (!b.settings_.sendAdPaidEvents) return;
      // If the view has been freed by now, the report still goes out with its amount, but with an
      // empty ResponseInfo.
      std::shared_ptr<services::BannerView> v = weak.lock();
      const services::ResponseInfo info = v ? v->GetResponseInfo() : services::ResponseInfo{};
      if (kind == Kind::BANNER) {
        engine::Log("Banner view paid " + amount + " " + value.currency_code + ".");
        engine::Log("------ PAID EVENT BannerAd -------");
        ad_reports::PaidAdAnalytics(b.settings_, "BANNER", info, value);
      } else if (kind == Kind::ADAPTIVE) {
        engine::Log("------ PAID EVENT Adaptive BannerAd -------");
        ad_reports::PaidAdAnalytics(b.settings_, "ADAPTIVE", info, value);
      } else {
        ad_reports::PaidAdAnalytics(b.settings_, "NATIVE", info, value);
        engine::Log("------ PAID EVENT NATIVE BANNER -------");
      }
    });
  };
  view->OnAdImpressionRecorded = [on_main] {
    on_main([](BannerAds&) { engine::Log("Banner view recorded an impression."); });
  };
  view->OnAdClicked = [on_main] { on_main([](BannerAds&) { engine::Log("Banner view was clicked."); }); };
  view->OnAdFullScreenContentOpened = [on_main, h] {
    on_main([h](BannerAds& b) {
      if (b.settings_.showLogs) engine::Log(h.showing);
      b.*h.in_flight = false;
      // An empty name means no report; the native kind passes one, so its opening sends no
      // AdAnalysis.
      if (*h.showing_analysis) ad_reports::AdAnalysis(b.settings_, h.showing_analysis);
    });
  };
  view->OnAdFullScreenContentClosed = [on_main] {
    on_main([](BannerAds&) { engine::Log("Banner view full screen content closed."); });
  };
}

// The fields are filled by position, in the order of Handlers. The first five are all plain
// strings, so two of them swapped would still compile.
void BannerAds::ListenToAdEventsNormalBanner() {
  Listen({"------ BANNER AD LOADED -------", "------ LOAD FAILED BANNER AD -------", "BANNER",
          "------ SHOWING BANNER AD -------", "BANNER", &BannerAds::bannerView,
          &BannerAds::isBannerAdBeingRequested, &BannerAds::BannerAdLoadingSuccessful,
          &BannerAds::BannerLoadingFailed},
         Kind::BANNER);
}

void BannerAds::ListenToAdEventsAdaptiveBannerAd() {
  Listen({"------ ADAPTIVE BANNER AD LOADED -------", "------ LOAD FAILED ADAPTIVE BANNER AD -------",
          "ADAPTIVE_BANNER", "------ SHOWING ADAPTIVE BANNER AD -------", "ADAPTIVE_BANNER",
          &BannerAds::adaptiveBannerView, &BannerAds::isAdaptiveBannerBeingRequested,
          &BannerAds::AdaptiveBannerAdLoadingSuccessful, &BannerAds::AdaptiveBannerLoadingFailed},
         Kind::ADAPTIVE);
}

void BannerAds::ListenToAdEventsNativeBannerAd() {
  Listen({"------ NATIVE BANNER AD LOADED -------", "------ LOAD FAILED NATIVE BANNER AD -------",
          "NATIVE_BANNER", "------ SHOWING NATIVE BANNER AD -------", "", &BannerAds::nativeBannerView,
          &BannerAds::isNativeBannerAdBeingRequested, &BannerAds::NativeBannerShow,
          &BannerAds::NativeBannerLoadingFailed},
         Kind::NATIVE);
}
