// Between tests: the engine's process-wide state as a fresh process has it. Each layer's
// reset_*.h adds its own layer to the ones below, so a test resets what its program links;
// reset.h is the whole program.
#pragma once

#include "engine/core/log.h"
#include "engine/platform/reset_for_tests.h"

namespace test_support {

// The platform's state (preferences, device facts, overrides) forgotten; the log's echo to
// stderr off, as tests read the log through engine::LogCapture. The data folder stays (see
// DataDir in data_dir.h).
inline void ResetEngineState() {
  engine::SetLogEcho(false);
  engine::platform::ResetForTests();
}

}  // namespace test_support
