// The player's purse: every change of the save record's coins and every grant of gear goes
// through here. Coins are 32-bit and a change stops at the ends of the range instead of
// wrapping. Each change raises BalanceChanged, which every coin label on screen listens to,
// so no screen refreshes another's labels.
//
// Two forms of each change: Credit / Debit / GrantGear change only the record, for a change
// that is one step of a larger one whose caller saves (the loot of a won mission, a daily
// reward, the first-start coins before the welcome saves); Earn / Spend save the change once
// when it is done.
#pragma once

#include <functional>
#include <string>

#include "game/state/game_event.h"

class SaveData;

namespace Wallet {

// `balance` + `amount`, held within the 32-bit range: the game's one saturating add (coins,
// stock counts, gear units).
int Add(int balance, long long amount);
// A reward amount given as a number with a fraction: its whole part (0 for NaN or infinity).
long long WholeCoins(float amount);
// The balance as the coin labels show it, e.g. "250$".
std::string Text(int coins);
// The save record's coins (the record is loaded on first use).
int Balance();
// True when `price` is not negative and the balance covers it.
bool CanPay(int price);

// `amount` more coins; no save.
void Credit(long long amount);
// `price` fewer coins when CanPay(price); false, and nothing taken, otherwise. No save.
bool Debit(int price);
// Owning gear `index` of the saved gear list: unlocked, `amount` more units, and its effect on
// play (the flashlight, the quiet shoes); raises GearGranted. An index outside the list
// changes nothing. No save.
void GrantGear(int index, int amount);

// Credit, then `with` (the rest of the change) on the record, then one save.
void Earn(int amount, const std::function<void(SaveData&)>& with = {});
// Debit, then `purchase` (what the coins bought) on the record, then one save; false, and
// nothing changed or saved, when the balance does not cover `price`.
bool Spend(int price, const std::function<void(SaveData&)>& purchase = {});

// The balance told again to every listener: after the record was replaced (a reset).
void AnnounceBalance();

// Raised with the new balance after every change.
GameEvent<int>& BalanceChanged();
// Raised with the gear's index after GrantGear.
GameEvent<int>& GearGranted();

}  // namespace Wallet
