// The app-open ad: loaded ahead, shown when the player comes back to the game (and once at the
// first start from the splash screen), never older than four hours, and skipped on the first
// return after another full-screen ad so that two ads never follow each other.
#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/main_thread_dispatcher.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "services/ads_network.h"

void AdController::RequestAndLoadOpenAd() {
  // The being-requested flag is raised by ShowOpenAd, so this refuses to replace an ad while it is
  // being shown.
  if (!AdConstants::shouldDisplayAds() || isOpenAdBeingRequested || !AdConstants::GetInternetStatus() ||
      ANDROID_OPEN_ADS.empty() || !AdConstants::showAppOpenAd)
    return;
  Progress("---------- REQUESTING OPEN ADS ----------");
  // The member keeps pointing at the old ad until the new one arrives.
  if (openAd) openAd->Destroy();
  LoadOpenAd();
}

// Goes straight to the load, without the checks that RequestAndLoadOpenAd makes first.
void AdController::RequestAppOpenAtStartOfGame() { LoadOpenAd(); }

void AdController::LoadOpenAd() {
  engine::Ref<AdController> self(this);
  services::AdsNetwork::Instance().Load(
      services::AdFormat::AppOpen, ANDROID_OPEN_ADS,
      [self](std::shared_ptr<services::FullScreenAd> ad, const services::AdError* error) {
        // The error text is copied here because the queued step runs after this callback may have
        // returned, when the error pointer may no longer be valid.
        MainThreadDispatcher::Enqueue([self, ad, failed = error != nullptr,
                                       text = error ? error->message : std::string()] {
          AdController* c = self.get();
          if (!c) return;
          if (failed) {
            engine::LogError("App open ad failed to load an ad with error : " + text);
            return;
          }
          if (!ad) {
            engine::LogError("Unexpected error: App open ad load event fired with  null ad and null error.");
            return;
          }
          c->Progress("------ OPEN AD LOADED -------");
          c->openAd = ad;
          // The lifetime counts from the moment the loaded ad is taken over here, not from the
          // request.
          c->_expireTime = WallClock() + TIMEOUT;
          c->RegisterOpenAdHandlers(ad);
        });
      });
}

void AdController::ShowAdIfAvailable() { ShowOpenAd(true, false); }

void AdController::ShowAppOpenAdAtFirstTimeIfAvailable() { ShowOpenAd(false, true); }

void AdController::ShowOpenAd(bool hide_banners, bool first_time) {
  // After another full-screen ad, this call only clears the showing flag and leaves, so that
  // return to the game is skipped and the next one can show the ad. With no ad held, it also
  // starts a load for a later call.
  if (!openAd || AdConstants::IsAdWasShowing.load() || isOpenAdBeingRequested) {
    AdConstants::IsAdWasShowing = false;
    if (!openAd) {
      if (first_time)
        RequestAppOpenAtStartOfGame();
      else
        RequestAndLoadOpenAd();
    }
    return;
  }
  // Raised before Show so that a second call leaves at the check above; the closed and failed
  // handlers lower it.
  isOpenAdBeingRequested = true;
  if (hide_banners) {
    HideBannerAd(BannerAdTypes::BANNER);
    HideBannerAd(BannerAdTypes::NATIVE);
  }
  // Both tests are needed: the network object may still be showable after our own expiry time has
  // passed.
  if (openAd->CanShowAd() && WallClock() < _expireTime) {
    engine::Log("Showing app open ad.");
    openAd->Show();
    return;
  }
  // Stays guarded until a closed or failed event of an app-open ad clears it.
  engine::LogError("App open ad is not ready yet.");
}

void AdController::RegisterOpenAdHandlers(const AdPtr& ad) {
  engine::Ref<AdController> self(this);
  // Wraps a handler so that the network's event only queues it. The controller is looked up again
  // when the step runs, and the step is dropped if the controller has gone by then.
  auto main = [self](std::function<void(AdController&)> fn) {
    return [self, fn = std::move(fn)] {
      MainThreadDispatcher::Enqueue([self, fn] {
        if (AdController* c = self.get()) fn(*c);
      });
    };
  };
  // Written out by hand because the wrapper passes no arguments; the value is captured by copy for
  // the queued step.
  ad->OnAdPaid = [self](const services::AdValue& value) {
    MainThreadDispatcher::Enqueue([self, value] {
      if (AdController* c = self.get()) c->Paid(AdType::OPEN_AD, value);
    });
  };
  ad->OnAdImpressionRecorded =
      main([](AdController&) { engine::Log("App open ad recorded an impression."); });
  ad->OnAdClicked = main([](AdController&) { engine::Log("App open ad was clicked."); });
  ad->OnAdFullScreenContentOpened = main([](AdController& c) {
    c.Progress("------ SHOWING OPEN AD -------");
    c.AdOpened("OPEN AD");
  });
  ad->OnAdFullScreenContentClosed = main([](AdController& c) {
    engine::Engine* e = engine::Engine::Current();
    // Brings back the banners that ShowOpenAd may have hidden, except in the Splash scene.
    if (e && e->active_scene().name() != "Splash") c.ShowBannerAd();
    c.Progress("------ CLOSED OPEN AD -------");
    // Must come before the reload below, which returns early while this flag is set.
    c.isOpenAdBeingRequested = false;
    AdConstants::IsAdWasShowing = false;
    c.RequestAndLoadOpenAd();
  });
  ad->OnAdFullScreenContentFailed = [main](const services::AdError&) {
    // The wrapper only builds a callable, so the trailing call is what queues the step. The flag
    // is lowered before the reload here too.
    main([](AdController& c) {
      c.Progress("------ SHOWING FAILED OPEN AD -------");
      c.isOpenAdBeingRequested = false;
      c.RequestAndLoadOpenAd();
    })();
  };
}
