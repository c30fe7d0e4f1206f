// Between tests: the ad layer and everything below it as a fresh process has them.
#pragma once

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "tests/support/reset_analytics.h"

namespace test_support {

// The ad layer's process-wide flags and the controller's static hooks. This is the one place
// tests reset them; when the layer gains a single reset of its own, it is called here instead.
inline void ResetAdFlags() {
  AdConstants::ResetState();
  AdController::ResetStatics();
}

inline void ResetAdsState() {
  ResetAnalyticsState();
  ResetAdFlags();
}

}  // namespace test_support
