// Keeps the saved gear list (SaveData::Instance->Players) in step with the gear shop's
// catalogue, and hands the owned state back to the catalogue.
#pragma once

#include <vector>

#include "game/state/gear.h"
#include "game/state/player_stats.h"

class PlayerDataHandler {
 public:
  // Adds catalogue gear missing from the save (at the end), drops saved gear the catalogue no
  // longer has, saves, and copies each saved lock flag onto the catalogue entry of the same
  // position and name. Returns `Players`, changed in place.
  std::vector<GearValues>& CheckSaveDataPlayers(std::vector<GearValues>& Players);
  // The entries of `Big` whose Name is in no entry of `Small`, in Big's order, as new entries
  // with the same Name and Lock and an Amount of 0.
  std::vector<PlayerStats> giveUnique(const std::vector<PlayerStats>& Small,
                                      const std::vector<PlayerStats>& Big);
};
