/*
 * Holds the mission's two signals, each built on its first call and shared by all callers.
 */
#include "game/mission/mission_signals.h"

namespace MissionSignals {

GameEvent<LossCause>& Lost() {
  static GameEvent<LossCause> event;
  return event;
}

GameEvent<>& Gassed() {
  static GameEvent<> event;
  return event;
}

}  // namespace MissionSignals
