// Ad revenue reports: the paid-impression report the ad layer passes in (filled from the ads
// SDK's event), and the per-ad-kind revenue cache of the cloud channel. Revenue not yet
// reported is kept as decimal text under "tROAS" + the ad kind name ("tROASINTERSTITIAL") in
// the preference store and sent as "paid_ad_impressions_new" once it reaches 0.01.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace analytics {

// How the ads SDK arrived at the value; the value names are sent as text.
enum class PrecisionType : int32_t { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
const char* PrecisionName(PrecisionType precision);

// A paid impression: its value in micro-units of the currency.
struct AdValue {
  int64_t Value = 0;
  std::optional<std::string> CurrencyCode;  // absent: sent as empty text
  std::optional<PrecisionType> Precision;   // absent: sent as empty text
};

// The ad's response information; only the mediation adapter's class name is used.
struct ResponseInfo {
  std::optional<std::string> MediationAdapterClassName;
};

// The preference-store key of an ad kind's revenue cache.
std::string TroasKey(const std::string& adString);

// The cloud channel's step: adds this impression to the ad kind's cache and, at 0.01 or more,
// sends "paid_ad_impressions_new" (guarded: a failed send is logged and leaves the key as it
// was before this impression) and stores "0". A stored text that is not a number counts as 0
// with a warning.
void AccumulatePaidAdRevenue(const std::string& adString, const ResponseInfo& info, const AdValue& args);

// The caches must outlive the run, so a change is written to the preference store's file, but
// not at every impression: the first change starts a wait of kRevenueSaveSeconds (real time)
// and one write then takes every change since. The analytics manager looks each frame
// (SaveRevenueCachesIfDue) and writes what is left when it goes, which includes the program's
// end (SaveRevenueCaches).
inline constexpr double kRevenueSaveSeconds = 2.0;
bool RevenueCachesUnsaved();
void SaveRevenueCachesIfDue();
void SaveRevenueCaches();
// Forgets an unsaved change (tests: a fresh process).
void ForgetUnsavedRevenueCaches();

}  // namespace analytics
