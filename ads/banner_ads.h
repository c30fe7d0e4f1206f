// Banners, the fourth part of the ad controller: three kinds (BANNER, ADAPTIVE, NATIVE), one
// services::BannerView each, created on the first request behind its gates, reused by later
// ones; hiding keeps a view, destroying forgets it. The painted backgrounds (BannerBgManager)
// are kept in step.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "services/ad_types.h"
#include "services/ads_network.h"

namespace engine {
class Behaviour;
}
struct AdSettings;
class BannerBgManager;

class BannerAds {
 public:
  using BannerAdTypes = services::BannerAdTypes;

  // `painter`: the controller's banner painter (BannerBgManager), found or added at creation
  // when the settings ask for backgrounds; empty otherwise.
  BannerAds(engine::Behaviour& owner, AdSettings& settings, const engine::Ref<BannerBgManager>& painter);

  void ShowBannerAd(BannerAdTypes type);
  void ShowBannerAd();        // the banner, when the remote switch "Banner_Ad_Active" is on
  void showNativeBannerAd();  // the native banner, when "BigBanner_Ad_Active" is on
  void HideBannerAd(BannerAdTypes type);
  void DestroyBannerAd(BannerAdTypes type);
  void DestroySdkBannerAd();
  void DestroySdkAdaptiveAd();
  void DestroySdkNativeAd();
  void HideSdkBannerAd();
  void HideSdkAdaptiveBannerAd();
  void HideSdkNativeAd();
  void RequestBannerAd();
  void RequestAdaptiveBannerAd();
  void RequestNativeBannerAd(float width, int position);  // both arguments are ignored
  void ListenToAdEventsNormalBanner();
  void ListenToAdEventsAdaptiveBannerAd();
  void ListenToAdEventsNativeBannerAd();
  // The one-slot banner events of AdState, raised when they have a subscriber.
  void BannerAdLoadingSuccessful();
  void BannerLoadingFailed();
  void AdaptiveBannerAdLoadingSuccessful();
  void AdaptiveBannerLoadingFailed();
  void NativeBannerShow();
  void NativeBannerLoadingFailed();

  std::shared_ptr<services::BannerView> bannerView, adaptiveBannerView, nativeBannerView;
  bool isBannerAdBeingRequested = false, isAdaptiveBannerBeingRequested = false,
       isNativeBannerAdBeingRequested = false;
  services::AdSize Banner_adSize, adaptiveBanner_Adsize;

 private:
  struct Handlers;
  void Listen(const Handlers& h, BannerAdTypes kind);
  void SizeBackground(BannerAdTypes type, const services::BannerView* view);
  void DefaultBackground(BannerAdTypes type);
  void ClearBackground(BannerAdTypes type);

  engine::Behaviour& owner_;
  AdSettings& settings_;
  const engine::Ref<BannerBgManager>& painter_;
};
