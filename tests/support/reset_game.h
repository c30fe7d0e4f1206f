// Between tests: the game's state (session, saved record, ad link) and the layers below it as
// a fresh process has them. The save file itself is untouched.
#pragma once

#include "game/state/progress.h"
#include "tests/support/reset_services.h"

namespace test_support {

inline void ResetGameState() {
  ResetServicesState();
  Progress::ResetForTests();
}

}  // namespace test_support
