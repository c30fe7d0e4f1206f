/*
 * Changes coins and gear on the record that Progress::EnsureLoaded() returns, with additions going
 * through the saturating Add. Credit, Debit and GrantGear change memory and raise an event. Earn
 * and Spend also run the caller's part of the change and save before they announce the balance.
 */
#include "game/state/wallet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/state/gear.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"

namespace Wallet {

int Add(int balance, long long amount) {
  // Any amount beyond ±2^62 saturates the same way, and the sum cannot overflow 64 bits.
  constexpr long long kFar = 1LL << 62;
  // Balance 2147483647 plus 5 gives 2147483652 in 64 bits, which the next test cuts back to
  // 2147483647.
  const long long sum = static_cast<long long>(balance) + std::clamp(amount, -kFar, kFar);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

long long WholeCoins(float amount) {
  if (!std::isfinite(amount)) return 0;
  // 2^62 is exact as a double, so the final cast stays in range; 2.9 gives 2 and -2.9 gives -2.
  constexpr double kFar = static_cast<double>(1LL << 62);
  return static_cast<long long>(std::clamp(std::trunc(static_cast<double>(amount)), -kFar, kFar));
}

std::string Text(int coins) { return std::to_string(coins) + "$"; }

int Balance() { return Progress::EnsureLoaded().Coins; }

bool CanPay(int price) { return price >= 0 && Balance() >= price; }

void Credit(long long amount) {
  SaveData& save = Progress::EnsureLoaded();
  save.Coins = Add(save.Coins, amount);
  AnnounceBalance();
}

bool Debit(int price) {
  if (!CanPay(price)) return false;
  SaveData& save = Progress::EnsureLoaded();
  // CanPay has established 0 <= price <= Coins, so the result cannot be negative.
  save.Coins -= price;
  AnnounceBalance();
  return true;
}

void GrantGear(int index, int amount) {
  SaveData& save = Progress::EnsureLoaded();
  if (index < 0 || index >= static_cast<int>(save.Players.size())) return;
  PlayerStats& gear = save.Players[index];
  gear.Lock = false;
  gear.Amount = Add(gear.Amount, amount);
  if (index == Gear::kFlashlight) save.GotFlash = true;
  if (index == Gear::kQuietShoes) save.FootSoundMute = true;
  GearGranted().Raise(index);
}

void Earn(int amount, const std::function<void(SaveData&)>& with) {
  SaveData& save = Progress::EnsureLoaded();
  save.Coins = Add(save.Coins, amount);
  if (with) with(save);
  SaveLoad::SaveProgress();
  AnnounceBalance();
}

bool Spend(int price, const std::function<void(SaveData&)>& purchase) {
  if (!CanPay(price)) return false;
  SaveData& save = Progress::EnsureLoaded();
  save.Coins -= price;
  // Runs after the coins are taken and before the save, so one write holds both the payment and
  // the goods.
  if (purchase) purchase(save);
  SaveLoad::SaveProgress();
  AnnounceBalance();
  return true;
}

void AnnounceBalance() { BalanceChanged().Raise(Balance()); }

GameEvent<int>& BalanceChanged() {
  static GameEvent<int> event;
  return event;
}

GameEvent<int>& GearGranted() {
  static GameEvent<int> event;
  return event;
}

}  // namespace Wallet
