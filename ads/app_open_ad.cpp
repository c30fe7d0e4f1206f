/*
 * Keeps one app-open ad loaded ahead and shows it on request. A load answer is queued to the main
 * thread, where the ad goes into openAd with an expiry time and gets its event handlers;
 * ShowOpenAd shows it later, and the closed or failed event releases the guard and asks for the
 * next one. While an ad is up, isOpenAdBeingRequested holds off RequestAndLoadOpenAd and further
 * shows, and IsAdWasShowing in AdState makes one call pass without an ad.
 */
#include "ads/app_open_ad.h"

#include <chrono>

#include "ads/ad_constants.h"
#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "ads/full_screen_ads.h"
#include "ads/main_thread_dispatcher.h"
#include "ads/part_link.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "services/ads_network.h"

AppOpenAd::AppOpenAd(engine::Behaviour& owner, AdSettings& settings, FullScreenAds& fullScreen)
    : owner_(owner), settings_(settings), fullScreen_(fullScreen) {}

double AppOpenAd::WallClock() {
  if (AdState::Get().wallClock) return AdState::Get().wallClock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void AppOpenAd::ShowAd() {
  if (fullScreen_.canShowAds && AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() &&
      !isOpenAdBeingRequested && AdState::Get().showAppOpenAd)
    ShowAdIfAvailable();
}

void AppOpenAd::RequestAndLoadOpenAd() {
  if (!AdConstants::shouldDisplayAds() || isOpenAdBeingRequested || !AdConstants::GetInternetStatus() ||
      settings_.ANDROID_OPEN_ADS.empty() || !AdState::Get().showAppOpenAd)
    return;
  settings_.Progress("---------- REQUESTING OPEN ADS ----------");
  // The member keeps pointing at the old ad until the new one arrives.
  if (openAd) openAd->Destroy();
  LoadOpenAd();
}

// Goes straight to LoadOpenAd, without the gates of RequestAndLoadOpenAd; ShowOpenAd takes this
// way when the first start finds no ad.
void AppOpenAd::RequestAppOpenAtStartOfGame() { LoadOpenAd(); }

void AppOpenAd::LoadOpenAd() {
  engine::Ref<engine::Behaviour> owner(&owner_);
  services::AdsNetwork::Instance().Load(
      services::AdFormat::AppOpen, settings_.ANDROID_OPEN_ADS,
      [owner, this](std::shared_ptr<services::FullScreenAd> ad, const services::AdError* error) {
        // The error is copied into a flag and a text here, because the queued work may run after
        // this callback has returned and its pointer is gone.
        MainThreadDispatcher::Enqueue([owner, this, ad, failed = error != nullptr,
                                       text = error ? error->message : std::string()] {
          if (!owner) return;
          if (failed) {
            engine::LogError("App open ad failed to load an ad with error : " + text);
            return;
          }
          if (!ad) {
            engine::LogError("Unexpected error: App open ad load event fired with  null ad and null error.");
            return;
          }
          settings_.Progress("------ OPEN AD LOADED -------");
          openAd = ad;
          // An ad loaded at 1000 s expires at 15400 s (1000 + 14400).
          _expireTime = WallClock() + TIMEOUT;
          RegisterOpenAdHandlers(ad);
        });
      });
}

void AppOpenAd::ShowAdIfAvailable() { ShowOpenAd(true, false); }

void AppOpenAd::ShowAppOpenAdAtFirstTimeIfAvailable() { ShowOpenAd(false, true); }

void AppOpenAd::ShowOpenAd(bool hide_banners, bool first_time) {
  AdState& state = AdState::Get();
  // After another full-screen ad this call only clears the mark: with an ad loaded, the first
  // return is skipped and the second can show. With no ad in hand it asks for one for a later
  // call.
  if (!openAd || state.IsAdWasShowing.load() || isOpenAdBeingRequested) {
    state.IsAdWasShowing = false;
    if (!openAd) {
      if (first_time)
        RequestAppOpenAtStartOfGame();
      else
        RequestAndLoadOpenAd();
    }
    return;
  }
  isOpenAdBeingRequested = true;
  if (hide_banners) CallLink(links_.hideBanners);
  if (openAd->CanShowAd() && WallClock() < _expireTime) {
    engine::Log("Showing app open ad.");
    openAd->Show();
    return;
  }
  // Stays guarded until a closed or failed event of an app-open ad clears it.
  engine::LogError("App open ad is not ready yet.");
}

void AppOpenAd::RegisterOpenAdHandlers(const AdPtr& ad) {
  engine::Ref<engine::Behaviour> owner(&owner_);
  // Turns a handler into an event callback that queues it; owner is tested when the work runs,
  // since the component may go while it waits.
  auto main = [owner, this](std::function<void(AppOpenAd&)> fn) {
    return [owner, this, fn = std::move(fn)] {
      MainThreadDispatcher::Enqueue([owner, this, fn] {
        if (owner) fn(*this);
      });
    };
  };
  ad->OnAdPaid = [owner, this](const services::AdValue& value) {
    MainThreadDispatcher::Enqueue([owner, this, value] {
      if (owner) fullScreen_.Paid(services::AdType::OPEN_AD, value, openAd.get());
    });
  };
  ad->OnAdImpressionRecorded = main([](AppOpenAd&) { engine::Log("App open ad recorded an impression."); });
  ad->OnAdClicked = main([](AppOpenAd&) { engine::Log("App open ad was clicked."); });
  ad->OnAdFullScreenContentOpened = main([](AppOpenAd& a) {
    a.settings_.Progress("------ SHOWING OPEN AD -------");
    a.fullScreen_.AdOpened("OPEN AD");
  });
  ad->OnAdFullScreenContentClosed = main([](AppOpenAd& a) {
    engine::Engine* e = engine::Engine::Current();
    if (e && e->active_scene().name() != "Splash") CallLink(a.links_.showBanner);
    a.settings_.Progress("------ CLOSED OPEN AD -------");
    a.isOpenAdBeingRequested = false;
    AdState::Get().IsAdWasShowing = false;
    // The guard is released first because RequestAndLoadOpenAd returns at once while it is set.
    a.RequestAndLoadOpenAd();
  });
  ad->OnAdFullScreenContentFailed = [main](const services::AdError&) {
    // This event carries an error, which the callbacks made by main do not take, so one is built
    // here and called on the spot.
    main([](AppOpenAd& a) {
      a.settings_.Progress("------ SHOWING FAILED OPEN AD -------");
      a.isOpenAdBeingRequested = false;
      a.RequestAndLoadOpenAd();
    })();
  };
}
