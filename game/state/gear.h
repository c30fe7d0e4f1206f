// The gear rules shared by the gear shop of the hideout computer, the coin store of the menu
// and the mission's tools: a catalogue entry, the catalogue's positions and names, what owning
// a piece means (Wallet::GrantGear), and using up counted gear.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/state/player_stats.h"

class SaveData;

namespace Gear {
inline constexpr int kFlashlight = 0;   // owned: the mission shows the flashlight button
inline constexpr int kCrowbar = 1;      // breaks a gate's chain
inline constexpr int kSleepingGas = 2;  // counted: one can puts the residents to sleep
inline constexpr int kLockPicks = 3;    // counted: the picks a lock game is played with
inline constexpr int kQuietShoes = 4;   // owned: footsteps are silent, alarm mats stay quiet

// The gear a new game knows, at the shop catalogue's positions (the shop's scene data names
// the same pieces in the same order). A counted piece is bought and used up unit by unit.
struct Piece {
  const char* Name;
  bool counted;
};
inline constexpr std::array<Piece, 5> kPieces{{{"Flashlight", false},
                                               {"Crowbar", false},
                                               {"Sleeping gas", true},
                                               {"Lock picks", true},
                                               {"Quiet shoes", false}}};

// The saved gear list of a new game: one locked entry with no units per piece.
std::vector<PlayerStats> NewList();
// Gives a record without a gear list the new game's list; true when it did (the caller saves).
bool SetUpList(SaveData& save);

// The saved position of the gear named `name`, or -1.
int Find(const SaveData& save, const std::string& name);
// True for a counted piece (by its name; an unknown name is a one-time piece).
bool IsCounted(const std::string& name);
// The name shown for gear `index`: its saved name, else the new game's, else "gear N".
std::string NameOf(int index);

// Units of gear `index` the player carries: 1 for owned one-time gear, the saved count for
// counted gear, 0 when not owned or not in the list.
int Units(int index);
// The player has gear `index` to use now (owned, and for counted gear at least one unit).
bool Usable(int index);
// Takes one unit of counted gear `index` and saves; false (nothing changed) when there is none
// or the gear is not counted.
bool UseOne(int index);

// What the mission says when a tool's gear is missing: "Crowbar needed: buy at the hideout
// computer (Gear)", or for counted gear used up "No lock picks left: buy more at ...".
std::string MissingText(int index);
}  // namespace Gear

// The picks a lock game is played with. The mission hands the player's lock picks over just
// before it opens the lock game, each pick that breaks there is one lock pick fewer in the
// save, and a bonus pick won there is one more. A lock game opened without a hand-over (a rehearsal) keeps
// its own count and uses up nothing.
namespace LockPicks {
// The mission: the lock game about to open is played with `picks` picks.
void HandOver(int picks);
// The lock game, when it opens: the picks handed over, or -1 when there was no hand-over.
// Clears the hand-over.
int TakeHandOver();
// The lock game: a pick broke. In a lock game opened with a hand-over, one lock pick fewer
// in the save; otherwise nothing.
void PickBroken();
// The lock game: a won lock game gave a bonus pick. In a lock game opened with a hand-over,
// one lock pick more in the save (the pick is the player's to carry out); otherwise nothing.
void BonusPickWon();
// The mission: the lock game has handed the player back.
void Ended();
}  // namespace LockPicks

// One entry of the gear shop's catalogue (designer data of the gear screen).
struct GearValues {
  std::string Name;  // matched against the saved gear entry's Name
  int id = 0;
  std::string Gear_Img;    // the gear's picture (asset name)
  bool hasAmount = false;  // a counted item that can be bought again and again
  int amount = 0;          // count shown
  bool Locked = false;     // not owned
  int CoinsPrice = 0;

  template <class V>
  void Fields(V& v) {
    v("Name", Name);
    v("id", id);
    v("Gear_Img", Gear_Img);
    v("hasAmount", hasAmount);
    v("amount", amount);
    v("Locked", Locked);
    v("CoinsPrice", CoinsPrice);
  }
};
