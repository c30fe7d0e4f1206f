/*
 * Window frontend factory that always returns null, so callers must check before dereferencing.
 */
#include "app/frontend.h"

namespace app {

std::unique_ptr<Frontend> MakeWindowFrontend() { return nullptr; }

}  // namespace app
