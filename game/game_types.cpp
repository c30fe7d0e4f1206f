#include "game/game_types.h"

#include "game/menus/menu_types.h"
#include "game/mission/mission_types.h"

void RegisterGameTypes() {
  RegisterMissionTypes();
  RegisterMenuTypes();
}
