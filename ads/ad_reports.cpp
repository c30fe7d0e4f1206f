/*
 * Passes each report to the observer in AdState, when one is set, and then to the analytics
 * manager the settings give. The observer comes first, so it hears of a report even when there is
 * no manager and the report goes no further.
 */
#include "ads/ad_reports.h"

#include <string_view>

#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "analytics/paid_ad_analytics.h"
#include "analytics/veltroma_analysis_manager.h"

namespace ad_reports {

void StartUp(const AdSettings& settings, const char* operation, const std::string& name) {
  if (AdState::Get().reportObserver) AdState::Get().reportObserver(operation, name);
  VeltromaAnalysisManager* analytics = settings.Analytics();
  if (!analytics) return;
  // Compared as text, not as a pointer. Any other operation name ends up in the device report.
  if (std::string_view(operation) == "sendRemoteConfigAnalytics")
    analytics->sendRemoteConfigAnalytics(name);
  else
    analytics->sendRemoteConfigDeviceAnalytics(name);
}

void AdAnalysis(const AdSettings& settings, const std::string& adType) {
  if (AdState::Get().reportObserver) AdState::Get().reportObserver("AdAnalysis", adType);
  if (VeltromaAnalysisManager* m = settings.Analytics()) m->AdAnalysis(adType);
}

void PaidAdAnalytics(const AdSettings& settings, const std::string& adType,
                     const services::ResponseInfo& info, const services::AdValue& value) {
  if (AdState::Get().reportObserver) AdState::Get().reportObserver("PaidAdAnalytics", adType);
  VeltromaAnalysisManager* m = settings.Analytics();
  if (!m) return;
  // The services records are copied field by field into the analytics ones; the amount stays in
  // micros.
  analytics::ResponseInfo response;
  response.MediationAdapterClassName = info.mediation_adapter_class_name;
  analytics::AdValue paid;
  paid.Value = value.value_micros;
  paid.CurrencyCode = value.currency_code;
  // The two enums are matched by number, so only 0 to 3 is converted; for any other value paid
  // keeps its default precision.
  if (value.precision >= 0 && value.precision <= 3)
    paid.Precision = static_cast<analytics::PrecisionType>(value.precision);
  m->PaidAdAnalytics(adType, response, paid);
}

}  // namespace ad_reports
