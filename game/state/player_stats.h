// One saved gear entry of the player's gear list, kept at the gear catalogue's positions.
#pragma once

#include <string>

struct PlayerStats {
  std::string Name;
  bool Lock = true;  // true while the gear is not owned
  int Amount = 0;    // units owned of a counted (consumable) gear

  bool operator==(const PlayerStats&) const = default;
};
