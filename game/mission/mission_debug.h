// A developer shortcut for scripts and play-testing: buys and chooses a level as the mission
// board does (the flag saved at once, the session on the mission) and starts it as closing
// the hideout computer does. Costs no coins.
#pragma once

#include "engine/core/behaviour.h"

class MissionDebug : public engine::Behaviour {
  SW_COMPONENT(MissionDebug)

  // Level n counted from 1; a level without a record only logs a warning.
  void ChooseLevel(int level);

  template <class V>
  void Fields(V&) {}
};
