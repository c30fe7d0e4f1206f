// The promotion on screen and the rotating promotion tiles.
#include <cmath>

#include "ads/ad_constants.h"
#include "ads/ad_events.h"
#include "ads/ad_host.h"
#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "ads/cross_promo_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene_file/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

// ---- the dialog

namespace {

// A missing object is passed over, so parts of the layout can be left unset.
void Show(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}
template <class C>
void Show(const engine::Ref<C>& c, bool on) {
  if (C* p = c.get()) Show(p->scene_object(), on);
}

}  // namespace

void CrossPromotionDialog::SetCrossPromotion(const CrossPromoCreater& card) {
  AdHost* c = AdHost::Get();
  // The promotion stands in for a full-screen ad, so it stands in the middle of the screen and,
  // as a full-screen ad does, covers the big banner: that one is hidden while the promotion is
  // up, wherever it is anchored (a panel beside a corner banner would sit off centre).
  engine::ui::UiRect* rect = crossPromoObj ? crossPromoObj->GetComponent<engine::ui::UiRect>() : nullptr;
  if (c) c->hideNativeBannerAd();
  // Hooked once until OnDisable; a second card hooking again would save the dialog's own handler
  // as the previous one and lose the original.
  if (!hooked_native_) {
    // While the promotion is up a native banner that shows is hidden again.
    hooked_native_ = true;
    engine::Ref<CrossPromotionDialog> self(this);
    std::function<void()> before = AdState::Get().nativeBannerShowMethod;
    // The earlier handler runs first, then the banner is hidden. The lambda holds a Ref instead of
    // a bare this, because the handler sits in shared state and may be called when the dialog is
    // gone.
    AdState::Get().nativeBannerShowMethod = [self, before] {
      if (before) before();
      if (CrossPromotionDialog* d = self.get()) d->HideNativeBanner();
    };
    previous_native_ = std::move(before);
  }
  if (rect) {
    rect->anchor_min = rect->anchor_max = rect->pivot = {0.5f, 0.5f};
    rect->anchored_position = {0, 0};
  }
  Show(crossPromoObj.get(), true);

  if (engine::ui::Image* i = crossImage.get()) i->SetPicture(card.sprite_Promo);
  if (engine::ui::Image* i = img_BG.get()) i->SetPicture(card.sprite_BG);
  if (engine::ui::Image* i = img_Icon.get()) i->SetPicture(card.sprite_Icon);
  if (engine::ui::TextLabel* t = txt_Title.get()) t->SetText(card.game_Title);
  if (engine::ui::TextLabel* t = txt_Discription.get()) t->SetText(card.game_Discription);
  bundleId = card.bundle_Id;
  appID = card.ios_GameID;
  isRewarded = card.isRewarded;

  engine::Ref<CrossPromotionDialog> self(this);
  if (engine::ui::Button* b = btn_Get.get()) {
    // This method can run again for another card; without the clearing one click would call
    // GetGame twice.
    b->on_click.RemoveAllListeners();
    b->on_click.AddListener([self] {
      if (CrossPromotionDialog* d = self.get()) d->GetGame();
    });
  }
  if (engine::ui::Button* b = btn_Cross.get()) {
    b->on_click.RemoveAllListeners();
    b->on_click.AddListener([self] {
      if (CrossPromotionDialog* d = self.get()) d->CloseAd();
    });
  }
  if (isRewarded) StartTask(StartRewarded());
}

// Keeps the close buttons disabled while the labels 5 to 0 are shown, one second each, so about
// six seconds pass before closing can give the reward.
engine::Task CrossPromotionDialog::StartRewarded() {
  Show(rewardedTimer, true);
  Show(giftIcon.get(), true);
  Show(closeText, false);
  if (engine::ui::Button* b = btn_Cross.get()) b->SetInteractable(false);
  if (engine::ui::Button* b = btn_cross_Menu.get()) b->SetInteractable(false);
  if (engine::ui::Image* i = crossImage.get()) i->SetAlpha(0.5f);
  for (int count = 5; count >= 0; --count) {
    if (engine::ui::TextLabel* t = rewardedTimer.get())
      t->SetText("REWARD IN " + std::to_string(count) + "s");
    co_await engine::WaitForRealSeconds{1};
  }
  Show(rewardedTimer, false);
  Show(giftIcon.get(), false);
  Show(closeText, true);
  if (engine::ui::Button* b = btn_Cross.get()) b->SetInteractable(true);
  if (engine::ui::Button* b = btn_cross_Menu.get()) b->SetInteractable(true);
  if (engine::ui::Image* i = crossImage.get()) i->SetAlpha(1);
}

void CrossPromotionDialog::GetGame() { OpenStorePage(bundleId); }

void CrossPromotionDialog::CloseAd() {
  if (closed_) return;  // a second click in the same frame
  closed_ = true;
  // Fields are still read below, so the dialog object has to outlive this call until the method
  // returns.
  if (CrossPromoManager* m = CrossPromoManager::instance()) m->DestroyCrossPromotion();
  AdHost* c = AdHost::Get();
  if (!c) return;
  // A rewarded promotion gives its reward whichever ad was asked for. Otherwise the promotion
  // reports the closing of the ad it stands in for, so that listeners for that event still hear
  // it; other ad types raise nothing.
  if (isRewarded) {
    AdEvents::Raise(AdEvent::gaveRewardMethod);
  } else if (c->LastFullScreenAsked() == services::AdType::STATIC) {
    AdEvents::Raise(AdEvent::staticAdClosedMethod);
  } else if (c->LastFullScreenAsked() == services::AdType::INTERSTITIAL) {
    AdEvents::Raise(AdEvent::videoAdClosedMethod);
  }
}

void CrossPromotionDialog::HideNativeBanner() {
  if (AdHost* c = AdHost::Get()) c->HideSdkNativeAd();
}

void CrossPromotionDialog::OnDisable() {
  if (!hooked_native_) return;
  hooked_native_ = false;
  // Puts back the handler saved when the promotion came up. A moved-from function has no specified
  // content, so the saved copy is then emptied explicitly.
  AdState::Get().nativeBannerShowMethod = std::move(previous_native_);
  previous_native_ = nullptr;
}

// ---- widgets

void AdWidget::OnEnable() {
  // Enabling again without stopping the old task would leave two loops changing the same tile.
  StopAllTasks();
  StartTask(Cycle());
}

bool AdWidget::Covered() const {
  for (const engine::Ref<engine::SceneObject>& screen : coveredBy)
    if (const engine::SceneObject* o = screen.get(); o && o->active_in_hierarchy()) return true;
  return false;
}

void AdWidget::SetTileShown(bool on) {
  // The wish is kept apart from what is visible, so Update can bring the tile back once the
  // covering screen closes.
  tile_wanted_ = on;
  Show(tile.get(), on && !Covered());
}

void AdWidget::Update() {
  engine::SceneObject* t = tile.get();
  if (t && t->active_self() != (tile_wanted_ && !Covered())) SetTileShown(tile_wanted_);
}

// Goes round the list from next_ and returns the first card whose app is not installed, or -1 when
// there is no manager, no card or none left to offer. With three cards, next_ at 2 and card 2
// installed, it returns 0 and leaves next_ at 1.
int AdWidget::NextCard() {
  CrossPromoManager* m = CrossPromoManager::instance();
  if (!m) return -1;
  const std::vector<CrossPromoCreater>& cards = m->GetCrossPromotions();
  for (size_t tried = 0; tried < cards.size(); ++tried) {
    // The list may have become shorter since the last call; next_ at 4 with three cards gives 1.
    const int i = next_ % static_cast<int>(cards.size());
    next_ = (i + 1) % static_cast<int>(cards.size());
    if (!AdConstants::IsCurrentPackageAvailable(cards[static_cast<size_t>(i)].bundle_Id)) return i;
  }
  return -1;
}

engine::Task AdWidget::Cycle() {
  for (;;) {
    current = NextCard();
    SetTileShown(false);
    if (current < 0) {
      // Without this wait the loop would spin without ever giving control back.
      co_await engine::WaitForRealSeconds{1};  // no card yet (or all installed): look again
      continue;
    }
    // NextCard returned a valid index, so the manager exists and the index is in range; no wait
    // lies in between.
    const CrossPromoCreater card =
        CrossPromoManager::instance()->GetCrossPromotions()[static_cast<size_t>(current)];
    if (engine::ui::Image* i = icon.get()) i->SetPicture(card.sprite_Icon);
    if (engine::ui::TextLabel* t = title.get()) t->SetText(card.game_Title);
    if (engine::ui::Button* b = downloadButton.get()) b->SetInteractable(false);
    co_await engine::WaitForRealSeconds{std::isfinite(firstWait) ? firstWait : 0.2f};
    SetTileShown(true);
    co_await engine::WaitForRealSeconds{std::isfinite(enableAfter) ? enableAfter : 1};
    if (engine::ui::Button* b = downloadButton.get()) b->SetInteractable(true);
    // A shownFor of zero or less becomes 60, as it would otherwise rush through the cards.
    co_await engine::WaitForRealSeconds{std::isfinite(shownFor) && shownFor > 0 ? shownFor : 60};
    if (engine::ui::Button* b = downloadButton.get()) b->SetInteractable(false);
  }
}

void AdWidget::Download() {
  CrossPromoManager* m = CrossPromoManager::instance();
  // The list may have changed since Cycle chose current, so the index is checked against the
  // present size.
  if (!m || current < 0 || current >= static_cast<int>(m->GetCrossPromotions().size())) {
    engine::LogWarning("AdWidget.Download: no promotion tile is shown");
    return;
  }
  if (AdHost* c = AdHost::Get()) c->AdAnalysis("CP_WIDGET");
  OpenStorePage(m->GetCrossPromotions()[static_cast<size_t>(current)].bundle_Id);
}
