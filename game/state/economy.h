// The amounts of the economy the game keeps in code, each named once. Prices of what the
// player buys (missions, gear, the number plate) and what loot sells for are designer data
// in the scenes (docs/economy.md says which is which).
#pragma once

namespace Economy {

// Coins given on the very first start, with the welcome panel.
inline constexpr int kFirstStartCoins = 5000;
// Coins a caught player pays to retry the mission at once.
inline constexpr int kBail = 500;
// Coins a watched rewarded advertisement pays (in the menu and on the result panel).
inline constexpr int kAdvertisementReward = 500;
// The question shown before that advertisement plays; its amount is kAdvertisementReward.
inline constexpr const char* kAdvertisementQuestion =
    "Are You Sure You Want To Watch Reward Video AD ? \n To Get 500 Cash";
// The cash bundle among the stolen items (its ItemID) and the coins it is worth, credited at
// the win instead of stocked at the black market.
inline constexpr int kCashItem = 21;
inline constexpr int kCashItemValue = 500;

}  // namespace Economy
