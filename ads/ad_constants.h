// The advertising layer's process-wide state: one switch per ad format, the device limits,
// the ad-removal, rate-prompt and cross-promotion flags kept in the preference store, the
// reward handshake, and whether the internet was found working. Main thread, except where a
// member is atomic: those are the flags an ads callback from another thread may set.
#pragma once

#include <atomic>
#include <string>

class AdConstants {
 public:
  enum class States : int {
    OnGameOver = 0,
    OnPlaying = 1,
    OnBecomeActive = 2,
    OnPause = 3,
    OnMainMenu = 4,
    OnMoreGames = 5,
    OnHalfSummaryMenu = 6,
    Default = 7,
    OnRewarded = 8,
    OnRewardedInterstitial = 9
  };
  enum class RewardedAdsShowState : int { None = 0, Rewarded = 1, RewardedInterstitial = 2 };

  static inline const std::string ADS_KEY = "ADS_KEY";
  static inline const std::string RATE_KEY = "RATE_KEY";
  static inline const std::string CP_Menu = "CP_Menu";

  static inline States currentState = States::OnGameOver;
  static inline RewardedAdsShowState previousRewardedAdShown = RewardedAdsShowState::None;
  static inline bool isInternetAvaialble = false;
  static inline bool isInternetBeingChecked = false;
  static inline bool shouldShowRateMenu = false;
  static inline bool isLowEndDevice = false;
  static inline bool limitAds = false;
  static inline bool showBannerAd = true;
  static inline bool showAdaptiveBannerAd = true;
  static inline bool showNativeBannerAd = true;
  static inline bool showStaticAd = true;
  static inline bool showInterstitialAd = true;
  static inline bool showRewardedAd = true;
  static inline bool showRewardedInterstitialAd = true;
  static inline bool showAppOpenAd = true;
  static inline std::atomic<bool> sawRewarded{false};
  static inline std::atomic<bool> sawCompleteRewardedAd{false};
  static inline std::atomic<bool> isRewardedAdClosed{false};
  static inline std::atomic<bool> IsAdWasShowing{false};
  static inline bool isfirstTime = false;
  static inline bool isInternetWorking = false;
  static inline bool isUiOverNgui = false;
  static inline int maxTryForInternet = 3;
  static inline int curTryForInternet = 0;
  static inline std::string packageName = "com.sablewick.game";

  // Back to the values every run starts with (the preference-backed flags are not touched).
  static void ResetState();

  static bool GetInternetStatus();
  static bool isInternetReachable();
  static bool shouldDisplayAds();
  static void disableAds();
  static void EnableAds();
  static bool shouldDisplayRateMenu();
  static void userHasRatedApp();
  static bool shouldDisplayCPMenu();
  // The installed-application check exists only where the platform can list installed
  // packages; this platform cannot, so they answer false.
  static bool checkPackageAppIsPresent(const std::string& package);
  static bool checkPackageAppIsPresentForTesting(const std::string& package);
  static bool IsCurrentPackageAvailable(const std::string& packageName);
  static std::string Colorize(const std::string& text, const std::string& color, bool bold);
  // Hands freed memory back to the system (the low-memory reaction).
  static void EnableGC();

  // Called by disableAds and userHasRatedApp to take the banner down when the controller
  // exists; the controller installs it.
  static inline void (*destroyBanner)() = nullptr;
};
