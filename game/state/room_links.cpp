/*
 * Holds the mission events as function-local statics, each built on its first call.
 */
#include "game/state/room_links.h"

namespace MissionFeed {

GameEvent<const std::string&>& ToolUsed() {
  static GameEvent<const std::string&> event;
  return event;
}

GameEvent<int>& LevelStarted() {
  static GameEvent<int> event;
  return event;
}

}  // namespace MissionFeed
