// A developer shortcut for scripts and play-testing: buys and chooses a level as the mission
// board does (the flag saved at once, the session on the mission) and starts it as closing
// the hideout computer does. Costs no coins.
#pragma once

#include <string>

#include "engine/core/behaviour.h"

class MissionDebug : public engine::Behaviour {
  SW_COMPONENT(MissionDebug)

  // Level n counted from 1; a level without a record only logs a warning.
  void ChooseLevel(int level);
  // Puts the walking player 3.5 m on the +z side of the object at `path`, facing it (to
  // rehearse a level's inside without the drive). An unknown path only logs a warning.
  void PlaceNear(std::string path);
  // Puts the walking player at "x,z" (world metres, on the ground), facing +z. Text that is
  // not two numbers only logs a warning.
  void PlaceAt(std::string where);

  template <class V>
  void Fields(V&) {}
};
