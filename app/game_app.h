// The program: sets up the engine, the content and the front end, runs the frame loop.
#pragma once

#include "app/options.h"

namespace app {

// Exit codes of the program.
enum ExitCode { kOk = 0, kRuntimeError = 1, kUsageError = 2, kScriptFailed = 3, kNoDisplay = 4 };

int RunGame(const Options& options);
// Registers every component type of the engine and the game (idempotent).
void RegisterAllTypes();

}  // namespace app
