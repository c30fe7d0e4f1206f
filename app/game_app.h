// The program: sets up the engine, the content and the front end, runs the frame loop.
#pragma once

#include "app/options.h"

namespace app {

// Exit codes of the program.
enum ExitCode { kOk = 0, kRuntimeError = 1, kUsageError = 2, kScriptFailed = 3, kNoDisplay = 4 };

int RunGame(const Options& options);
// Tells the engine what this program is: its name (window title, web user agent), version,
// identifier and data folder name.
void SetProgramFacts();
// Registers every component type of the engine and the game (idempotent).
void RegisterAllTypes();

}  // namespace app
