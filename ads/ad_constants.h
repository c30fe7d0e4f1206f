// The advertising layer's fixed names and its small static operations: the "ADS_KEY",
// "RATE_KEY" and "CP_Menu" preferences (ad removal, the rate prompt, the promotion menu), the
// internet status every ad path tests, and the text helpers. The mutable flags these
// operations read live in AdState (ads/ad_state.h).
#pragma once

#include <string>

#include "ads/ad_state.h"

class AdConstants {
 public:
  using States = AdState::States;
  using RewardedAdsShowState = AdState::RewardedAdsShowState;

  static inline const std::string ADS_KEY = "ADS_KEY";
  static inline const std::string RATE_KEY = "RATE_KEY";
  static inline const std::string CP_Menu = "CP_Menu";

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
  // A remote-configuration key read as a boolean; absent keys read false.
  static bool RemoteFlag(const std::string& key);
  // Hands freed memory back to the system (the low-memory reaction).
  static void EnableGC();
};
