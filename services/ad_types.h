// The kinds of ad the ads network serves, as the game asks for them and the ad layer shows
// them. The numbers are the ones scene data and scripts use ("AdController.ShowAd" 2 is a
// rewarded ad), so they never change.
#pragma once

namespace services {

// Full-screen formats.
enum class AdType : int {
  STATIC = 0,
  INTERSTITIAL = 1,
  REWARDED = 2,
  REWARDED_INTERSTITIAL = 3,
  OPEN_AD = 4
};
// Banner kinds.
enum class BannerAdTypes : int { BANNER = 0, ADAPTIVE = 1, NATIVE = 2 };

}  // namespace services
