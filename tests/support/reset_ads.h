// Between tests: the ad layer and everything below it as a fresh process has them.
#pragma once

#include "ads/ad_state.h"
#include "tests/support/reset_analytics.h"

namespace test_support {

// The ad layer's process-wide flags and event subscribers (its hooks stay installed).
inline void ResetAdFlags() { AdState::ResetForTests(); }

inline void ResetAdsState() {
  ResetAnalyticsState();
  ResetAdFlags();
}

}  // namespace test_support
