/*
 * Gathers the registration functions of the game's areas behind one call; a new area's function
 * must be added to this list too.
 */
#include "game/game_types.h"

#include "game/hideout/hideout_types.h"
#include "game/hideout/legacy_types.h"
#include "game/lockpick/lock_manager.h"
#include "game/menus/menu_types.h"
#include "game/mission/mission_types.h"
#include "game/state/save_notice.h"

void RegisterGameTypes() {
  RegisterMissionTypes();
  RegisterLockpickTypes();
  RegisterLegacyTypes();
  RegisterMenuTypes();
  RegisterHideoutTypes();
  RegisterSaveNoticeTypes();
}
