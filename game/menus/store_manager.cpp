#include "game/menus/store_manager.h"

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/state/ad_link.h"
#include "game/state/progress.h"
#include "game/state/wallet.h"

namespace {

void SetChildText(engine::SceneObject* parent, const char* child, const std::string& text) {
  if (engine::SceneObject* c = parent->FindChild(child))
    if (auto* l = c->GetComponent<engine::ui::TextLabel>()) l->SetText(text);
}

}  // namespace

// ---- StoreManager

void StoreManager::OnEnable() { AdLink::Flow("store_opened", "store_opened", "started"); }

void StoreManager::OnDisable() { AdLink::Flow("store_closed", "store_closed", "completed"); }

void StoreManager::Start() { InitializeStore(); }

void StoreManager::LateUpdate() { UpdateCoins(); }

void StoreManager::InitializeStore() {
  for (const VirtualItem& item : VirtualItems) {
    engine::ui::Button* button = item.ItemButton.get();
    if (!button) continue;
    engine::SceneObject* o = button->scene_object();
    SetChildText(o, "Name", item.Name);
    SetChildText(o, "Price", std::to_string(item.Price));
    if (engine::SceneObject* c = o->FindChild("Icon"))
      if (auto* img = c->GetComponent<engine::ui::Image>()) img->SetPicture(item.Icon);
  }
}

void StoreManager::UpdateCoins() {
  if (auto* l = Coins.get()) l->SetText(std::to_string(Wallet::Balance()));
}

bool StoreManager::CoinsCheck(int amount) { return amount <= Wallet::Balance(); }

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
  if (!CoinsCheck(item.Price)) return;
  SaveData& save = Progress::EnsureLoaded();
  // The saved gear list mirrors the gear shop's catalogue, and it is what tells gear from other
  // items. Until the gear shop has filled it, a gear item would be taken for something else and
  // the coins spent for nothing, so nothing is sold yet.
  if (save.Players.empty()) {
    engine::LogWarning("The store sells " + item.Name +
                       " once the gear list is set up (open the hideout computer once); no coins taken");
    return;
  }
  Wallet::Spend(item.Price, [&item](SaveData& record) {
    int gear = -1;
    for (size_t i = 0; i < record.Players.size() && gear < 0; ++i)
      if (!item.ItemKey.empty() && record.Players[i].Name == item.ItemKey) gear = static_cast<int>(i);
    if (gear >= 0) {
      // Owned as if bought in the gear shop: its flashlight and quiet shoes act in play.
      Wallet::GrantGear(gear, item.AmountToGive);
    } else if (!item.ItemKey.empty()) {
      auto& prefs = engine::platform::Preferences();
      prefs.SetInt(item.ItemKey, Wallet::Add(prefs.GetInt(item.ItemKey, 0), item.AmountToGive));
      prefs.Save();
    }
  });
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
