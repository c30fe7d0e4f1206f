// Between tests: the analytics layer and everything below it as a fresh process has them.
#pragma once

#include "analytics/reset_for_tests.h"
#include "tests/support/reset_services.h"

namespace test_support {

inline void ResetAnalyticsState() {
  ResetServicesState();
  analytics::ResetForTests();
}

}  // namespace test_support
