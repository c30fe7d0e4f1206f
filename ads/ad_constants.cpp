/*
 * Answers the advertising layer's yes-or-no questions from two sources: static flags in memory and
 * integers in the preference store. A preference that was never written reads as 1, so ads, the
 * rate prompt and the cross-promotion menu start out allowed. Opting out writes 0, saves, and then
 * takes the banner down through a hook that may be unset.
 */
#include "ads/ad_constants.h"

#include <malloc.h>

#include "engine/platform/preference_store.h"
#include "engine/platform/reachability.h"

// Touches memory alone; packageName and the destroyBanner hook also keep their values.
void AdConstants::ResetState() {
  currentState = States::OnGameOver;
  previousRewardedAdShown = RewardedAdsShowState::None;
  isInternetAvaialble = isInternetBeingChecked = shouldShowRateMenu = false;
  isLowEndDevice = limitAds = false;
  showBannerAd = showAdaptiveBannerAd = showNativeBannerAd = showStaticAd = true;
  showInterstitialAd = showRewardedAd = showRewardedInterstitialAd = showAppOpenAd = true;
  sawRewarded = sawCompleteRewardedAd = isRewardedAdClosed = IsAdWasShowing = false;
  isfirstTime = isInternetWorking = isUiOverNgui = false;
  maxTryForInternet = 3;
  curTryForInternet = 0;
}

// Needs both the flag recorded earlier and a live network route. Right after ResetState it is
// false even on a working connection.
bool AdConstants::GetInternetStatus() { return isInternetAvaialble && isInternetReachable(); }

bool AdConstants::isInternetReachable() {
  using engine::platform::NetworkReachability;
  const NetworkReachability r = engine::platform::InternetReachability();
  return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
         r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool AdConstants::shouldDisplayAds() { return engine::platform::Preferences().GetInt(ADS_KEY, 1) == 1; }

void AdConstants::disableAds() {
  engine::platform::Preferences().SetInt(ADS_KEY, 0);
  engine::platform::Preferences().Save();
  // Runs after Save, so the choice is already stored when the banner code executes.
  if (destroyBanner) destroyBanner();
}

void AdConstants::EnableAds() {
  engine::platform::Preferences().SetInt(ADS_KEY, 1);
  engine::platform::Preferences().Save();
}

bool AdConstants::shouldDisplayRateMenu() { return engine::platform::Preferences().GetInt(RATE_KEY, 1) == 1; }

void AdConstants::userHasRatedApp() {
  engine::platform::Preferences().SetInt(RATE_KEY, 0);
  engine::platform::Preferences().Save();
  if (destroyBanner) destroyBanner();
}

bool AdConstants::shouldDisplayCPMenu() { return engine::platform::Preferences().GetInt(CP_Menu, 1) == 1; }

bool AdConstants::checkPackageAppIsPresent(const std::string&) { return false; }
bool AdConstants::checkPackageAppIsPresentForTesting(const std::string& package) {
  return checkPackageAppIsPresent(package);
}
bool AdConstants::IsCurrentPackageAvailable(const std::string& name) {
  return checkPackageAppIsPresent(name);
}

// Colorize("Hi", "Red", true) gives <color=Red><b>Hi</b></color>. The text is not escaped, so
// markup inside it stays active.
std::string AdConstants::Colorize(const std::string& text, const std::string& color, bool bold) {
  return "<color=" + color + ">" + (bold ? "<b>" : "") + text + (bold ? "</b>" : "") + "</color>";
}

void AdConstants::EnableGC() {
  // The allocator's own trimming back on (the housekeeper may have switched it off), and the
  // free memory handed back now.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  malloc_trim(0);
}
