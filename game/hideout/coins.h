// Coin arithmetic shared by the hideout screens and the mission's result actions. Coins
// are 32-bit: a credit stops at the largest value instead of wrapping to a debt.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace Coins {

// `balance` + `amount`, held within the 32-bit range.
inline int Add(int balance, int amount) {
  const int64_t sum = static_cast<int64_t>(balance) + amount;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// The balance as every coin label shows it, e.g. "250$".
inline std::string Text(int coins) { return std::to_string(coins) + "$"; }

}  // namespace Coins
