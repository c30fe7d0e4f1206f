/*
 * Holds the hideout market's stock in the save record and mirrors it in the slot labels and the
 * detail panel. AddStealItems moves the session's picked items into the record, saves, then
 * refreshes both views. SetStealItems copies the record into lootDetails, and GetStealItemInfo
 * shows that copy, so the two run in that order. Selecting a kind sets current and rebinds the
 * panel's buttons, which lead to Sell, where record and copy change together. One index addresses
 * the record, the catalogue and the slots alike.
 */
#include "game/hideout/loot_selection.h"

#include <algorithm>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/hideout/hideout_ui.h"
#include "game/state/game_manager_utility.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

namespace {
const engine::Color kInStock{0, 1, 0, 1};
const engine::Color kSoldOut{1, 1, 1, 1};
}  // namespace

// The smallest of the lists that share the index: 22 catalogue entries, 20 slots and 21 stock
// counts give 20, so 0 to 19 can be read in all three. Without a loaded save the stock list is
// left out of the comparison.
int LootSelection::CommonLength() const {
  const SaveData* save = Progress::IfLoaded();
  size_t n = std::min(lootDetails.size(), Loots.size());
  if (save) n = std::min(n, save->StealItemsAmount.size());
  return static_cast<int>(n);
}

engine::ui::TextLabel* LootSelection::SlotLabel(int k) const {
  if (k < 0 || k >= static_cast<int>(Loots.size())) return nullptr;
  return hideout::ChildLabel(Loots[k].get(), 1);
}

void LootSelection::OnEnable() {
  // Only the first enabling does this work; later refreshes come from crediting, selecting and
  // selling.
  if (shown_) return;
  shown_ = true;
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  SetStealItems();
  GetStealItemInfo();
}

std::string LootSelection::LootName(int id) const {
  // Tested before the catalogue, so an entry at the cash index is never used for the name.
  if (id == kCashItem) return "Cash";
  if (id < 0 || id >= static_cast<int>(lootDetails.size())) return {};
  return lootDetails[id].Name;
}

void LootSelection::AddStealItems() {
  SaveData& save = Progress::EnsureLoaded();
  GameManager_Utility& session = GameManager_Utility::Instance();
  const int stock_kinds = static_cast<int>(save.StealItemsAmount.size());
  for (const PickedItem& item : session.ItemList) {
    // Cash goes to the wallet and never into the stock. Each list entry is one piece, so two
    // entries with the same ID raise that count by 2.
    if (item.ID == kCashItem) {
      Wallet::Credit(kCashValue);
    } else if (item.ID >= 0 && item.ID < stock_kinds) {
      save.StealItemsAmount[item.ID] = Wallet::Add(save.StealItemsAmount[item.ID], 1);
    } else {
      engine::LogWarning("A stolen item with ID " + std::to_string(item.ID) +
                         " is no loot kind; not credited");
    }
  }
  SaveLoad::SaveProgress();
  SetStealItems();
  // The detail panel may show a kind that was just credited: its count and sell button follow.
  GetStealItemInfo();
  // Emptied last, after the credits are in the record; a repeated call would otherwise credit the
  // same pieces again.
  session.ItemList.clear();
}

void LootSelection::SetStealItems() {
  const SaveData& save = Progress::EnsureLoaded();
  const int stock_kinds = static_cast<int>(save.StealItemsAmount.size());
  if ((static_cast<int>(lootDetails.size()) < stock_kinds || static_cast<int>(Loots.size()) < stock_kinds) &&
      !warned_lengths_) {
    warned_lengths_ = true;
    engine::LogWarning("Black market: " + std::to_string(lootDetails.size()) + " catalogue entries and " +
                       std::to_string(Loots.size()) + " slots for " + std::to_string(stock_kinds) +
                       " loot kinds; the market shows the first " + std::to_string(CommonLength()));
  }
  // Runs over the whole stock rather than CommonLength: catalogue and slots are checked
  // separately, so a kind lacking one of them still updates the other.
  for (int k = 0; k < stock_kinds; ++k) {
    const int count = save.StealItemsAmount[k];
    if (k < static_cast<int>(lootDetails.size())) lootDetails[k].amount = count;
    if (engine::ui::TextLabel* label = SlotLabel(k)) {
      label->SetText(std::to_string(count) + "X");
      if (count > 0) label->SetColor(kInStock);
    }
  }
}

void LootSelection::GetStealItemInfo() {
  Progress::EnsureLoaded();
  // The sell button's callback takes this copy, so it sells the kind that was shown when it was
  // bound, whatever current becomes later.
  const int c = current;
  if (c < 0 || c >= CommonLength()) return;
  const LootValues& loot = lootDetails[c];
  if (auto* img = loot_Img.get()) img->SetPicture(loot.loot_Img);
  hideout::SetText(PriceTxt.get(), Wallet::Text(loot.CoinsPrice));
  hideout::SetText(AmountText.get(), std::to_string(loot.amount) + " X");
  hideout::SetActive(SellButton, loot.amount > 0);
  hideout::SetActive(SellAllButton, loot.amount > 0);
  engine::Ref<LootSelection> self(this);
  hideout::BindOnly(SellButton.get(), [self, c] {
    if (LootSelection* market = self.get()) market->Sell(c);
  });
  hideout::BindOnly(SellAllButton.get(), [self] {
    if (LootSelection* market = self.get()) market->SellAll();
  });
}

void LootSelection::SelectStealItem(int val) {
  if (val < 0 || val >= CommonLength()) {
    engine::LogWarning("SelectStealItem: there is no loot kind " + std::to_string(val) +
                       " at the market; ignored");
    return;
  }
  // Changed only after the range check, so a refused value leaves the panel on the kind it had.
  current = val;
  GetStealItemInfo();
}

void LootSelection::Sell(int c) {
  SaveData& save = Progress::EnsureLoaded();
  if (c < 0 || c >= CommonLength()) return;
  LootValues& loot = lootDetails[c];
  // The sell button is hidden at 0; a stale click never drives the stock below 0.
  if (save.StealItemsAmount[c] <= 0) return;
  // The callback captures locals by reference, so it must run before Sell returns. It sets the
  // shown amount from the record's new count, which keeps the two equal.
  Wallet::Earn(loot.CoinsPrice, [&](SaveData& record) {
    record.StealItemsAmount[c] -= 1;
    loot.amount = record.StealItemsAmount[c];
    if (engine::ui::TextLabel* label = SlotLabel(c)) {
      label->SetText(std::to_string(loot.amount) + "X");
      if (loot.amount == 0) label->SetColor(kSoldOut);
    }
  });
  GetStealItemInfo();
}

// The count read at the start bounds the loop: with 3 pieces Sell is called at most 3 times, even
// if a sale fails to lower the stock.
void LootSelection::SellAll() {
  SaveData& save = Progress::EnsureLoaded();
  const int c = current;
  if (c < 0 || c >= CommonLength()) {
    engine::LogWarning("SellAll: no loot kind is shown at the market; nothing sold");
    return;
  }
  // Each pass is the one-piece sale; it stops by itself at an empty stock.
  for (int left = save.StealItemsAmount[c]; left > 0 && save.StealItemsAmount[c] > 0; --left) Sell(c);
}
