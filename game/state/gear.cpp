/*
 * Reads and changes the player's gear in the saved record, which Progress::EnsureLoaded loads
 * first if need be. Units decides what counts as owned, and Usable and UseOne rest on it. For the
 * lock game, HandOver comes before TakeHandOver, which decides whether broken and bonus picks
 * reach the save until Ended.
 */
#include "game/state/gear.h"

#include <algorithm>
#include <cctype>

#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

namespace Gear {

std::vector<PlayerStats> NewList() {
  std::vector<PlayerStats> list;
  list.reserve(kPieces.size());
  for (const Piece& piece : kPieces) list.push_back(PlayerStats{piece.Name, true, 0});
  return list;
}

bool SetUpList(SaveData& save) {
  if (!save.Players.empty()) return false;
  save.Players = NewList();
  return true;
}

int Find(const SaveData& save, const std::string& name) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < save.Players.size(); ++i)
    if (save.Players[i].Name == name) return static_cast<int>(i);
  return -1;
}

bool IsCounted(const std::string& name) {
  return std::any_of(kPieces.begin(), kPieces.end(),
                     [&name](const Piece& piece) { return piece.counted && name == piece.Name; });
}

std::string NameOf(int index) {
  const SaveData& save = Progress::EnsureLoaded();
  if (index >= 0 && index < static_cast<int>(save.Players.size()) && !save.Players[index].Name.empty())
    return save.Players[index].Name;
  if (index >= 0 && index < static_cast<int>(kPieces.size())) return kPieces[index].Name;
  return "gear " + std::to_string(index);
}

namespace {
// The pointer goes into the saved list itself, so it holds only while that list is neither resized
// nor replaced.
const PlayerStats* Entry(int index) {
  const SaveData& save = Progress::EnsureLoaded();
  if (index < 0 || index >= static_cast<int>(save.Players.size())) return nullptr;
  return &save.Players[index];
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

int Units(int index) {
  const PlayerStats* gear = Entry(index);
  // The lock outranks the count: a locked entry with Amount 3 still gives 0.
  if (!gear || gear->Lock) return 0;
  if (!IsCounted(gear->Name)) return 1;
  return std::max(gear->Amount, 0);
}

bool Usable(int index) { return Units(index) > 0; }

bool UseOne(int index) {
  const PlayerStats* gear = Entry(index);
  // Units is 1 for owned one-time gear too, so without the IsCounted test its Amount would drop
  // from 0 to -1.
  if (!gear || !IsCounted(gear->Name) || Units(index) <= 0) return false;
  SaveData& save = Progress::EnsureLoaded();
  save.Players[index].Amount -= 1;
  SaveLoad::SaveProgress();
  return true;
}

std::string MissingText(int index) {
  const std::string name = NameOf(index);
  const PlayerStats* gear = Entry(index);
  // The amount is not checked here, so ask only after Usable has said no.
  if (gear && !gear->Lock && IsCounted(gear->Name))
    return "No " + Lower(name) + " left: buy more at the hideout computer (Gear)";
  return name + " needed: buy at the hideout computer (Gear)";
}

}  // namespace Gear

namespace LockPicks {
namespace {
int handed_over = -1;  // picks for the lock game about to open, -1 for none
bool in_play = false;  // a lock game opened with a hand-over is running
}  // namespace

// Clamped because a negative count would read as no hand-over; 0 picks is still a real one.
void HandOver(int picks) { handed_over = std::max(picks, 0); }

int TakeHandOver() {
  const int picks = handed_over;
  handed_over = -1;
  in_play = picks >= 0;
  return picks;
}

void PickBroken() {
  if (in_play) Gear::UseOne(Gear::kLockPicks);
}

void BonusPickWon() {
  if (!in_play) return;
  Wallet::GrantGear(Gear::kLockPicks, 1);
  SaveLoad::SaveProgress();
}

void Ended() {
  // Also drops a hand-over nobody took, which the next lock game would otherwise pick up.
  handed_over = -1;
  in_play = false;
}
}  // namespace LockPicks
