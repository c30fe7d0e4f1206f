#include "game/menus/store_manager.h"

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/state/ad_link.h"
#include "game/state/gear.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

namespace {

void SetChildText(engine::SceneObject* parent, const char* child, const std::string& text) {
  if (engine::SceneObject* c = parent->FindChild(child))
    if (auto* l = c->GetComponent<engine::ui::TextLabel>()) l->SetText(text);
}

}  // namespace

// ---- StoreManager

void StoreManager::OnEnable() {
  AdLink::Flow("store_opened", "store_opened", "started");
  RefreshItems();
}

void StoreManager::OnDisable() { AdLink::Flow("store_closed", "store_closed", "completed"); }

void StoreManager::Start() { InitializeStore(); }

void StoreManager::LateUpdate() { UpdateCoins(); }

namespace {

// The gear entry an item grants, or -1 for an item of the preference store.
int GearOf(const SaveData& save, const VirtualItem& item) { return Gear::Find(save, item.ItemKey); }

// One-time gear the player owns already: not for sale again.
bool OwnedForGood(const SaveData& save, int gear) {
  return gear >= 0 && !save.Players[gear].Lock && !Gear::IsCounted(save.Players[gear].Name);
}

}  // namespace

void StoreManager::InitializeStore() {
  for (const VirtualItem& item : VirtualItems) {
    engine::ui::Button* button = item.ItemButton.get();
    if (!button) continue;
    engine::SceneObject* o = button->scene_object();
    SetChildText(o, "Name", item.Name);
    if (engine::SceneObject* c = o->FindChild("Icon"))
      if (auto* img = c->GetComponent<engine::ui::Image>()) img->SetPicture(item.Icon);
  }
  RefreshItems();
}

void StoreManager::RefreshItems() {
  const SaveData& save = Progress::EnsureLoaded();
  for (const VirtualItem& item : VirtualItems) {
    engine::ui::Button* button = item.ItemButton.get();
    if (!button) continue;
    const bool owned = OwnedForGood(save, GearOf(save, item));
    SetChildText(button->scene_object(), "Price", owned ? "Owned" : std::to_string(item.Price));
    button->SetInteractable(!owned);
  }
}

void StoreManager::UpdateCoins() {
  if (auto* l = Coins.get()) l->SetText(std::to_string(Wallet::Balance()));
}

bool StoreManager::CoinsCheck(int amount) { return amount <= Wallet::Balance(); }

void StoreManager::Say(const std::string& text) {
  engine::Log("Store: " + text);
  if (auto* l = Message.get()) l->SetText(text);
}

void StoreManager::PurchaseVirtualItem(int id) {
  if (id < 0 || id >= static_cast<int>(VirtualItems.size())) {
    engine::LogWarning("StoreManager has no virtual item " + std::to_string(id));
    return;
  }
  const VirtualItem& item = VirtualItems[id];
  if (item.Price < 0 || item.AmountToGive < 0) {
    engine::LogWarning("Virtual item " + item.Name + " has a negative price or amount; not sold");
    return;
  }
  SaveData& save = Progress::EnsureLoaded();
  // The load step sets the gear list up; a record that lost it gets it back here, so a gear
  // item is never taken for a preference-store item.
  if (Gear::SetUpList(save)) SaveLoad::SaveProgress();
  const int gear = GearOf(save, item);
  if (OwnedForGood(save, gear)) {
    Say(item.Name + " is owned already");
    RefreshItems();
    return;
  }
  if (!CoinsCheck(item.Price)) {
    Say("Not enough coins for " + item.Name + " (" + Wallet::Text(item.Price) + ")");
    return;
  }
  if (gear >= 0 || item.ItemKey.empty()) {
    // The coins and the gear are one record: one write takes both or neither.
    Wallet::Spend(item.Price, [&item, gear](SaveData&) {
      if (gear >= 0) Wallet::GrantGear(gear, item.AmountToGive);
    });
  } else {
    // The coins (save file) and the item (preference store) are two files. The coins are
    // written first and the item only once they are on disk, so a stop between the two writes
    // can cost the item but never give it for nothing.
    if (!Wallet::Debit(item.Price)) return;
    if (!SaveLoad::SaveProgress()) {
      Wallet::Credit(item.Price);
      Say(item.Name + " was not sold: the coins could not be saved");
      return;
    }
    auto& prefs = engine::platform::Preferences();
    prefs.SetInt(item.ItemKey, Wallet::Add(prefs.GetInt(item.ItemKey, 0), item.AmountToGive));
    if (!prefs.Save()) engine::LogError("The store could not save " + item.Name + " in the preferences");
  }
  Say("Bought " + item.Name + ". Balance: " + Wallet::Text(Wallet::Balance()));
  RefreshItems();
  UpdateCoins();
}

void StoreManager::CloseStore() {
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  scene_object()->SetActive(false);
}

// ---- InAppController

engine::Ref<InAppController> InAppController::instance_;

InAppController* InAppController::Instance() { return instance_.get(); }

void InAppController::OnCreate() {
  if (instance_ && instance_.get() != this) {
    // The first holder of the run stays; a later scene's copy goes at once.
    engine::Destroy(scene_object());
    return;
  }
  instance_ = engine::Ref<InAppController>(this);
}

void InAppController::Start() {
  // Kept from its first frame on: moving the object out of the scene while the scene's objects
  // are being created would make the engine pass over the object after it.
  if (instance_.get() != this) return;
  engine::SceneObject* o = scene_object();
  if (o->parent()) o->SetParent(nullptr);
  o->DontDestroyOnLoad();
}

void InAppController::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

namespace {
void SetFlags(const std::vector<std::string>& keys) {
  auto& prefs = engine::platform::Preferences();
  for (const std::string& k : keys)
    if (!k.empty()) prefs.SetInt(k, 1);
}
}  // namespace

void InAppController::RemoveAds() {
  auto& prefs = engine::platform::Preferences();
  prefs.SetInt(kRemoveAds, 1);
  prefs.Save();
}

void InAppController::UnlockAllTracks() {
  SetFlags(tracksNameKeys);
  engine::platform::Preferences().Save();
}

void InAppController::UnlockAllPlayers() {
  SetFlags(playersNameKays);
  engine::platform::Preferences().Save();
}

void InAppController::UnlockEverything() {
  SetFlags(tracksNameKeys);
  SetFlags(playersNameKays);
  RemoveAds();
}
