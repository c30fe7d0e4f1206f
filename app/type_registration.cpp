// Registers every component type the scene files may name.
#include "app/game_app.h"

namespace app {

void RegisterAllTypes() {}

}  // namespace app
