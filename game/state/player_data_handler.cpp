// Reconciliation of the saved gear list with the gear catalogue.
#include "game/state/player_data_handler.h"

#include <algorithm>

#include "game/state/progress.h"
#include "game/state/save_load.h"

namespace {

PlayerStats MadeFrom(const GearValues& gear) { return PlayerStats{gear.Name, gear.Locked, gear.amount}; }

std::vector<PlayerStats> MadeFrom(const std::vector<GearValues>& catalogue) {
  std::vector<PlayerStats> list;
  list.reserve(catalogue.size());
  for (const GearValues& gear : catalogue) list.push_back(MadeFrom(gear));
  return list;
}

}  // namespace

std::vector<GearValues>& PlayerDataHandler::CheckSaveDataPlayers(std::vector<GearValues>& Players) {
  SaveData& record = Progress::EnsureLoaded();
  std::vector<PlayerStats> saved = record.Players;

  if (saved.empty()) {
    saved = MadeFrom(Players);
  } else if (Players.size() > saved.size()) {
    for (PlayerStats& added : giveUnique(saved, MadeFrom(Players))) saved.push_back(std::move(added));
  } else if (Players.size() < saved.size()) {
    for (const PlayerStats& gone : giveUnique(MadeFrom(Players), saved)) {
      // One forward scan per entry to drop; the entry that slides into a removed one's place is
      // not looked at again in the same scan (later scans, one per duplicate, catch it).
      for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].Name == gone.Name) saved.erase(saved.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    saved.shrink_to_fit();
  }

  record.Players = std::move(saved);
  SaveLoad::SaveProgress();

  const std::vector<PlayerStats>& list = record.Players;
  const std::size_t common = std::min(list.size(), Players.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (Players[i].Name == list[i].Name) Players[i].Locked = list[i].Lock;
  }
  return Players;
}

std::vector<PlayerStats> PlayerDataHandler::giveUnique(const std::vector<PlayerStats>& Small,
                                                       const std::vector<PlayerStats>& Big) {
  std::vector<PlayerStats> unique;
  for (const PlayerStats& candidate : Big) {
    const bool known = std::any_of(Small.begin(), Small.end(),
                                   [&](const PlayerStats& s) { return s.Name == candidate.Name; });
    if (!known) unique.push_back(PlayerStats{candidate.Name, candidate.Lock, 0});
  }
  return unique;
}
