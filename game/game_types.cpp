#include "game/game_types.h"

#include "game/hideout/hideout_types.h"
#include "game/mission/mission_types.h"

void RegisterGameTypes() {
  RegisterMissionTypes();
  RegisterHideoutTypes();
}
