#include "game/game_types.h"

#include "game/mission/mission_types.h"
#include "game/state/save_notice.h"

void RegisterGameTypes() {
  RegisterMissionTypes();
  RegisterSaveNoticeTypes();
}
