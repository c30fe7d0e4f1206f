// The app-open ad, of the full-screen formats: loaded ahead, shown when the player comes back
// to the game (and once at the first start from the splash screen), never older than four
// hours, and skipped on the first return after another full-screen ad so that two ads never
// follow each other. Banners are hidden while it shows and come back when it closes.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"

namespace engine {
class Behaviour;
}
namespace services {
class FullScreenAd;
}
struct AdSettings;
class FullScreenAds;

class AppOpenAd {
 public:
  using AdPtr = std::shared_ptr<services::FullScreenAd>;
  static constexpr double TIMEOUT = 4 * 3600.0;  // lifetime of a loaded ad, seconds

  // What the app-open ad asks of the banners, wired by the controller.
  struct Links {
    std::function<void()> hideBanners;  // the banner and the native banner, before it shows
    std::function<void()> showBanner;   // after it closes, outside the splash
  };

  AppOpenAd(engine::Behaviour& owner, AdSettings& settings, FullScreenAds& fullScreen);
  void Wire(Links links) { links_ = std::move(links); }

  // ShowAd(OPEN_AD): behind the gates of the format.
  void ShowAd();
  void RequestAndLoadOpenAd();
  void RequestAppOpenAtStartOfGame();
  void ShowAdIfAvailable();
  void ShowAppOpenAdAtFirstTimeIfAvailable();
  bool IsAdAvailable() const { return static_cast<bool>(openAd); }

  // Time for the expiry, in seconds (AdState::wallClock when a test installs one).
  static double WallClock();

  AdPtr openAd;
  bool isOpenAdBeingRequested = false;  // guard of the app-open ad while one is shown
  double _expireTime = 0;               // shown until then (seconds of WallClock())

 private:
  void LoadOpenAd();
  void ShowOpenAd(bool hide_banners, bool first_time);
  void RegisterOpenAdHandlers(const AdPtr& ad);

  engine::Behaviour& owner_;
  AdSettings& settings_;
  FullScreenAds& fullScreen_;
  Links links_;
};
