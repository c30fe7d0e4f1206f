// Puts the analytics layer's process-wide switches back as a fresh process has them, so one
// test's state cannot reach the next (many tests share one process).
#pragma once

namespace analytics {

// "Game_Version" counts as not sent yet, and the paid-ad events switch is unset (on).
void ResetForTests();

}  // namespace analytics
