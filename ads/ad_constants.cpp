/*
 * Answers the yes-or-no questions the ad layer asks before it acts, from stored integer
 * preferences, the device's reachability and the remote configuration. In the preferences 1 means
 * still wanted and 0 means switched off, and a missing entry reads as 1, so a fresh install shows
 * ads and prompts until a setter writes 0. The setters save at once, and the two that write 0 then
 * call the banner hook in AdState, which the controller installs when it is created.
 */
#include "ads/ad_constants.h"

#include <malloc.h>

#include "engine/platform/preference_store.h"
#include "engine/platform/reachability.h"
#include "services/remote_config.h"

// Both must hold: the flag kept in AdState and a live query of the platform, so a true flag left
// from an earlier check does not pass once the network is gone.
bool AdConstants::GetInternetStatus() { return AdState::Get().isInternetAvaialble && isInternetReachable(); }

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
  // The hook is a plain function pointer that may still be null, so ads can be disabled before a
  // controller exists; the preference is already saved by then.
  if (void (*destroy)() = AdState::Get().destroyBanner) destroy();
}

void AdConstants::EnableAds() {
  engine::platform::Preferences().SetInt(ADS_KEY, 1);
  engine::platform::Preferences().Save();
}

bool AdConstants::shouldDisplayRateMenu() { return engine::platform::Preferences().GetInt(RATE_KEY, 1) == 1; }

void AdConstants::userHasRatedApp() {
  engine::platform::Preferences().SetInt(RATE_KEY, 0);
  engine::platform::Preferences().Save();
  if (void (*destroy)() = AdState::Get().destroyBanner) destroy();
}

bool AdConstants::shouldDisplayCPMenu() { return engine::platform::Preferences().GetInt(CP_Menu, 1) == 1; }

bool AdConstants::checkPackageAppIsPresent(const std::string&) { return false; }
bool AdConstants::checkPackageAppIsPresentForTesting(const std::string& package) {
  return checkPackageAppIsPresent(package);
}
bool AdConstants::IsCurrentPackageAvailable(const std::string& name) {
  return checkPackageAppIsPresent(name);
}

std::string AdConstants::Colorize(const std::string& text, const std::string& color, bool bold) {
  return "<color=" + color + ">" + (bold ? "<b>" : "") + text + (bold ? "</b>" : "") + "</color>";
}

void AdConstants::EnableGC() {
  // The allocator's own trimming back on (the housekeeper may have switched it off), and the
  // free memory handed back now.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  // A pad of zero asks for no spare memory to be kept at the top of the heap.
  malloc_trim(0);
}

bool AdConstants::RemoteFlag(const std::string& key) {
  const auto& values = services::RemoteConfig::Instance().AllValues();
  auto it = values.find(key);
  // The end test comes first, so an absent key gives false without the iterator being
  // dereferenced.
  return it != values.end() && it->second.BooleanValue();
}
