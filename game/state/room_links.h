// The small interfaces and events through which one room of the game acts on another (the
// session's MissionEvents and the wallet's events are the others). Each is declared here and
// implemented in the room that owns the rule; the objects are joined where they are made.
#pragma once

#include <string>

#include "game/state/game_event.h"

// The black market, as the mission sees it: a won mission's picked items are credited there.
// LootSelection implements it; the mission controller finds it on the object its
// LootScreenObj slot names (the screen may never have been shown, so it cannot register).
class LootMarket {
 public:
  // Credits the session's picked items, saves and empties the list.
  virtual void AddStealItems() = 0;
  // The catalogue's name of loot item `id` ("Cash" for the cash item); empty when unknown.
  virtual std::string LootName(int id) const = 0;

 protected:
  ~LootMarket() = default;
};

namespace MissionFeed {
// Raised by the mission controller with the tool's name ("crowbar") each time one is used;
// the won mission's report listens.
GameEvent<const std::string&>& ToolUsed();
// Raised by the mission controller with the level's number each time a level starts; the
// report begins a fresh record (pieces already in the session's list were taken before it).
GameEvent<int>& LevelStarted();
}  // namespace MissionFeed
