#include "analytics/paid_ad_analytics.h"

#include "analytics/decimal_number.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "services/analytics/analytics_services.h"

namespace analytics {

const char* PrecisionName(PrecisionType precision) {
  switch (precision) {
    case PrecisionType::Unknown:
      return "Unknown";
    case PrecisionType::Estimated:
      return "Estimated";
    case PrecisionType::PublisherProvided:
      return "PublisherProvided";
    case PrecisionType::Precise:
      return "Precise";
  }
  // Reached when the enum holds a number outside the four named values.
  return "Unknown";
}

std::string TroasKey(const std::string& adString) { return "tROAS" + adString; }

namespace {

// Main thread only, as every caller of the manager.
bool g_unsaved = false;
double g_unsaved_since = 0;

double RealNow() {
  const engine::Engine* e = engine::Engine::Current();
  return e ? e->RealTime() : 0.0;
}

// A cache was written in memory: its file write is due kRevenueSaveSeconds after the first
// change not yet written. Without an engine there is no frame to wait for: written at once.
void CacheChanged() {
  if (!engine::Engine::Current()) {
    engine::platform::Preferences().Save();
    return;
  }
  if (!g_unsaved) g_unsaved_since = RealNow();
  g_unsaved = true;
}

}  // namespace

bool RevenueCachesUnsaved() { return g_unsaved; }

void SaveRevenueCachesIfDue() {
  if (g_unsaved && RealNow() - g_unsaved_since >= kRevenueSaveSeconds) SaveRevenueCaches();
}

void SaveRevenueCaches() {
  if (!g_unsaved) return;
  g_unsaved = false;
  // A failed write is logged by the store; the values stay in memory for the next change.
  engine::platform::Preferences().Save();
}

void ForgetUnsavedRevenueCaches() { g_unsaved = false; }

void AccumulatePaidAdRevenue(const std::string& adString, const ResponseInfo& info, const AdValue& args) {
  // The SDK's value goes through a 32-bit float, as the ads SDK hands it on.
  const float micros = static_cast<float>(args.Value);
  const DecimalNumber current = DecimalNumber::FromFloat(micros / 1000000.0f);
  engine::Log("currentImpressionRevenue    " + current.ToString());

  auto& prefs = engine::platform::Preferences();
  const std::string key = TroasKey(adString);
  const std::string stored = prefs.GetString(key, "0");
  DecimalNumber previous;
  if (auto parsed = DecimalNumber::Parse(stored)) {
    previous = *parsed;
  } else {
    // Unreadable (a hand edit, an old format): start this kind's cache again from 0.
    engine::LogWarning("Stored ad revenue under \"" + key + "\" is not a number; counting it as 0");
  }
  engine::Log("previousTroasCache    " + previous.ToString());

  const DecimalNumber total = previous + current;
  engine::Log("currentTroasCache    " + total.ToString());

  static const DecimalNumber kThreshold = *DecimalNumber::Parse("0.01");
  if (total >= kThreshold) {
    try {
      services::analytics::Cloud().LogEvent(
          "paid_ad_impressions_new",
          {{"value", total.ToDouble()},
           {"currency", args.CurrencyCode.value_or("")},
           {"precision", args.Precision ? std::string(PrecisionName(*args.Precision)) : std::string()},
           {"network", info.MediationAdapterClassName.value_or("")}});
      prefs.SetString(key, "0");
      CacheChanged();
    } catch (const std::exception& e) {
      engine::LogWarning(std::string("paid_ad_impressions_new not sent: ") + e.what());
    }
    return;
  }
  prefs.SetString(key, total.ToString());
  CacheChanged();
}

}  // namespace analytics
