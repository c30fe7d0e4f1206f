// Between tests: the engine's and the services' process-wide state as a fresh process has it.
#pragma once

#include "services/reset_for_tests.h"
#include "tests/support/reset_engine.h"

namespace test_support {

inline void ResetServicesState() {
  ResetEngineState();
  services::ResetForTests();
}

}  // namespace test_support
