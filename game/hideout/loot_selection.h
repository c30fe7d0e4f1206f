// The black market of the hideout computer: the stock of stolen goods by kind, credited
// when a mission is won and sold one piece per click. Cash (item 21) is credited at once.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/state/economy.h"
#include "game/state/room_links.h"

namespace engine::ui {
class TextLabel;
class Image;
class Button;
}  // namespace engine::ui

// One loot kind of the catalogue.
struct LootValues {
  std::string Name;
  int id = 0;
  std::string loot_Img;  // picture name
  int amount = 0;        // stock shown
  int CoinsPrice = 0;    // paid per piece

  template <class V>
  void Fields(V& v) {
    v("Name", Name);
    v("id", id);
    v("loot_Img", loot_Img);
    v("amount", amount);
    v("CoinsPrice", CoinsPrice);
  }
};

class LootSelection : public engine::Behaviour, public LootMarket {
  SW_COMPONENT(LootSelection)

  static constexpr int kCashItem = Economy::kCashItem;
  static constexpr int kCashValue = Economy::kCashItemValue;

  engine::Ref<engine::ui::Image> loot_Img;
  engine::Ref<engine::ui::Button> SellButton;
  engine::Ref<engine::ui::TextLabel> PriceTxt;
  engine::Ref<engine::ui::TextLabel> AmountText;
  // One slot per loot kind; a slot's second child carries its count label.
  std::vector<engine::Ref<engine::SceneObject>> Loots;
  std::vector<LootValues> lootDetails;
  int current = 0;
  // Sells every piece of the kind shown, one sale per piece (the same coins and stock as
  // clicking the sell button that many times). Shown beside it while the stock lasts.
  engine::Ref<engine::ui::Button> SellAllButton;
  void SellAll();

  // On first showing (at once, so a click in the same frame already sees the stock).
  void OnEnable() override;
  // Credits the session's picked items of a won mission, saves and empties the list.
  void AddStealItems() override;
  std::string LootName(int id) const override;
  void SetStealItems();
  void GetStealItemInfo();
  void SelectStealItem(int val);

  template <class V>
  void Fields(V& v) {
    v("loot_Img", loot_Img);
    v("SellButton", SellButton);
    v("PriceTxt", PriceTxt);
    v("AmountText", AmountText);
    v("Loots", Loots);
    v("lootDetails", lootDetails);
    v("current", current);
    v("SellAllButton", SellAllButton);
  }

 private:
  void Sell(int c);
  engine::ui::TextLabel* SlotLabel(int k) const;
  int CommonLength() const;
  bool shown_ = false;
  bool warned_lengths_ = false;
};
