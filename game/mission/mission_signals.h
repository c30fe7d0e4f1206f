// What the mission controller tells the presentation around it (the HUD's stealth watch)
// without knowing it: the cause of a loss and the residents being gassed. The watch listens
// while it is the running one.
#pragma once

#include "game/state/game_event.h"

// What ended a lost mission.
enum class LossCause { None, AlarmMat, Resident, Clock };

namespace MissionSignals {
// Raised with the cause when the running level is lost (before the session's loss).
GameEvent<LossCause>& Lost();
// Raised when the sleeping gas takes effect on the level's residents.
GameEvent<>& Gassed();
}  // namespace MissionSignals
