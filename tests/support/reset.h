// Between tests of the whole program: every layer's process-wide state as a fresh process has
// it (engine, services, analytics, ads, game). Tests of one layer use that layer's reset_*.h.
#pragma once

#include "tests/support/reset_ads.h"
#include "tests/support/reset_game.h"

namespace test_support {

inline void ResetProcessState() {
  ResetAdsState();
  Progress::ResetForTests();
}

}  // namespace test_support
