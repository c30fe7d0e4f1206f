// The coin store of the menu (virtual items bought with the save record's coins) and the
// unlock holder InAppController, one for the whole run, whose flags live in the preference
// store. The daily rewards grant through the holder.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
class Button;
}  // namespace engine::ui

// One store item. What a purchase grants: when `ItemKey` is the name of a gear entry of the
// save record, that gear is owned and its Amount grows by AmountToGive, as if bought in the
// gear shop (a one-time piece already owned is not sold again); otherwise the preference-store
// integer under ItemKey grows by AmountToGive. A gear item costs what the gear shop asks for
// the same units (the shipped scenes are held to that by a test).
struct VirtualItem {
  std::string Name;
  std::string ItemKey;
  int Price = 0;
  int AmountToGive = 1;
  std::string Icon;                            // picture name
  engine::Ref<engine::ui::Button> ItemButton;  // children "Name", "Price" and "Icon" show the item

  template <class V>
  void Fields(V& v) {
    v("Name", Name);
    v("ItemKey", ItemKey);
    v("Price", Price);
    v("AmountToGive", AmountToGive);
    v("Icon", Icon);
    v("ItemButton", ItemButton);
  }
};

class StoreManager : public engine::Behaviour {
  SW_COMPONENT(StoreManager)

  engine::Ref<engine::ui::TextLabel> Coins;
  std::vector<VirtualItem> VirtualItems;
  // Optional: says what the last purchase did ("Bought Crowbar. Balance: 3800$").
  engine::Ref<engine::ui::TextLabel> Message;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void LateUpdate() override;

  void InitializeStore();
  // Each item's price, or "Owned" (and the button idle) for one-time gear already owned.
  void RefreshItems();
  void UpdateCoins();
  // True when `amount` coins are there to spend.
  bool CoinsCheck(int amount);
  void PurchaseVirtualItem(int id);
  void CloseStore();

 private:
  void Say(const std::string& text);

 public:
  template <class V>
  void Fields(V& v) {
    v("Coins", Coins);
    v("VirtualItems", VirtualItems);
    v("Message", Message);
  }
};

class InAppController : public engine::Behaviour {
  SW_COMPONENT(InAppController)

  static constexpr const char* kRemoveAds = "REMOVE_ADS";

  // The run's holder, or null before one exists.
  static InAppController* Instance();

  std::vector<std::string> playersNameKays;
  std::vector<std::string> tracksNameKeys;

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  void RemoveAds();
  void UnlockAllTracks();
  void UnlockAllPlayers();
  void UnlockEverything();

  template <class V>
  void Fields(V& v) {
    v("playersNameKays", playersNameKays);
    v("tracksNameKeys", tracksNameKeys);
  }

 private:
  static engine::Ref<InAppController> instance_;
};
