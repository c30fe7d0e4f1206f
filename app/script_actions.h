// Script actions that act on input and the walking player, shared by both front ends.
#pragma once

#include "app/script.h"

namespace app {

// key NAME down|up, aim TARGET, expect-text TARGET TEXT.
void AddCommonScriptActions(ScriptRunner& runner, engine::Engine& engine);

}  // namespace app
