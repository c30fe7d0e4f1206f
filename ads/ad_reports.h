// The analytics reports the ad layer makes: each goes to the observer a test installs
// (AdState::reportObserver, as (operation, name)) and to the analytics manager the settings
// name, when there is one.
#pragma once

#include <string>

#include "services/ads_network.h"

struct AdSettings;

namespace ad_reports {

// A start-up report: "sendRemoteConfigAnalytics" or "sendRemoteConfigDeviceAnalytics".
void StartUp(const AdSettings& settings, const char* operation, const std::string& name);
// ("AdAnalysis", name): banners and promotions.
void AdAnalysis(const AdSettings& settings, const std::string& adType);
// ("PaidAdAnalytics", name): a banner's paid event.
void PaidAdAnalytics(const AdSettings& settings, const std::string& adType,
                     const services::ResponseInfo& info, const services::AdValue& value);

}  // namespace ad_reports
