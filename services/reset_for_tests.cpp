#include "services/reset_for_tests.h"

#include "services/ads_network.h"
#include "services/analytics/analytics_services.h"
#include "services/consent.h"
#include "services/remote_config.h"
#include "services/stand_in_timing.h"

namespace services {

void ResetForTests() {
  AdsNetwork::Reset(nullptr);
  RemoteConfig::Reset(nullptr);
  ConsentInformation::Reset();
  analytics::ResetAnalyticsServices();
  ForgetLateAnswers();
}

}  // namespace services
