// Cross-promotions: the cards in round robin, one promotion at a time, the rewarded timer, and
// what closing a rewarded or an interstitial promotion raises.
#include "ads/cross_promo_manager.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/ads/ads_fixture.h"

namespace {

// Helpers for reaching the promotion on screen. They look it up afresh on each call, because the
// dialog exists only while a promotion is up.
class CrossPromoTest : public AdsFixture {
 protected:
  // Fixes the starting card, so the turn order begins at index 0 whatever an earlier test left
  // behind.
  CrossPromoTest() { AdState::Get().seq_CrossPromo = 0; }
  // Places a controller without remote configuration and then disables the component, leaving the
  // test to drive the promotions. The result is null if placing failed, so callers assert it
  // first.
  AdController* Controller() {
    AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
    if (c) c->SetEnabled(false);
    return c;
  }
  // Returns null when the manager, its promotion object or the dialog beneath it is absent.
  CrossPromotionDialog* Dialog() {
    CrossPromoManager* m = CrossPromoManager::instance();
    engine::SceneObject* o = m ? m->CPObbject.get() : nullptr;
    return o ? o->GetComponentInChildren<CrossPromotionDialog>(true) : nullptr;
  }
  std::string Title() {
    CrossPromotionDialog* d = Dialog();
    return d && d->txt_Title ? d->txt_Title->text : "";
  }
};

// Asks for a promotion twice per round and closes it once, over four rounds, so that the turn
// passes the last card and wraps.
TEST_F(CrossPromoTest, ThreeCardsAreShownInTurnOneAtATime) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  CrossPromoManager* m = CrossPromoManager::instance();
  ASSERT_TRUE(m);
  EXPECT_EQ(c->crossPromo().crossPromoManager.get(), m);
  ASSERT_EQ(m->GetCrossPromotions().size(), 3u);
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    m->ShowCrossPromotion(false);
    shown.push_back(Title());
    m->ShowCrossPromotion(false);  // one is up: ignored
    // The index moves once per promotion shown, not per call: after the third round (i = 2) it is
    // 3 % 3 = 0. Had the ignored call counted too, the first round would already give 2.
    EXPECT_EQ(AdState::Get().seq_CrossPromo, (i + 1) % 3);
    m->DestroyCrossPromotion();
    Frames(1);
  }
  const auto& cards = m->GetCrossPromotions();
  EXPECT_EQ(shown, (std::vector<std::string>{cards[0].game_Title, cards[1].game_Title, cards[2].game_Title,
                                             cards[0].game_Title}));
  // Four promotions were shown in eight calls, so an ignored call must not be reported either.
  EXPECT_EQ(std::count(reports.begin(), reports.end(), "AdAnalysis:CP_INTERSTITIAL"), 4);
  // Each card has its own pictures.
  for (const CrossPromoCreater& card : cards) {
    EXPECT_TRUE(engine::platform::FileExists(std::string(SW_SOURCE_DIR) + "/content/pictures/" +
                                             card.sprite_Promo + ".png"))
        << card.sprite_Promo;
    EXPECT_FALSE(StorePageUrl(card.bundle_Id).empty());
  }
  // Ids with a semicolon, spaces or slashes give an empty string instead of a store address.
  EXPECT_EQ(StorePageUrl("com.x; rm -rf ~"), "");
  EXPECT_EQ(StorePageUrl("a/../b"), "");
}

// Follows the rewarded dialog from locked to closable. The cross does nothing until the five
// seconds are over, and closing then raises the reward event alone.
TEST_F(CrossPromoTest, ARewardedPromotionClosesAfterItsTimerAndGrants) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  int rewards = 0, static_closed = 0, video_closed = 0;
  AdController::AddEvent(AdController::AdEvent::gaveRewardMethod, [&] { ++rewards; });
  AdController::AddEvent(AdController::AdEvent::staticAdClosedMethod, [&] { ++static_closed; });
  AdController::AddEvent(AdController::AdEvent::videoAdClosedMethod, [&] { ++video_closed; });
  CrossPromoManager::instance()->ShowCrossPromotion(true);
  CrossPromotionDialog* d = Dialog();
  ASSERT_TRUE(d);
  EXPECT_TRUE(Reported("AdAnalysis:CP_REWARD"));
  EXPECT_EQ(d->rewardedTimer->text, "REWARD IN 5s");
  EXPECT_FALSE(d->btn_Cross->interactable);
  d->btn_Cross->Click();  // not yet
  EXPECT_EQ(rewards, 0);
  // At 60 frames a second, 185 frames are about 3.08 seconds. The remaining 1.92 is displayed as
  // 2s.
  Frames(60 * 3 + 5);
  EXPECT_EQ(d->rewardedTimer->text, "REWARD IN 2s");
  EXPECT_FLOAT_EQ(d->crossImage->color.a, 0.5f);
  // Now 370 frames, about 6.17 seconds, have passed, which is beyond the five-second timer.
  Frames(60 * 3 + 5);
  EXPECT_TRUE(d->btn_Cross->interactable);
  EXPECT_FALSE(d->rewardedTimer->scene_object()->active_self());
  EXPECT_FLOAT_EQ(d->crossImage->color.a, 1);
  d->btn_Cross->Click();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(static_closed + video_closed, 0);
  EXPECT_FALSE(CrossPromoManager::instance()->CPObbject);
}

TEST_F(CrossPromoTest, AnInterstitialPromotionRaisesTheClosedEventOfTheFormatAskedFor) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  int rewards = 0, static_closed = 0, video_closed = 0;
  AdController::AddEvent(AdController::AdEvent::gaveRewardMethod, [&] { ++rewards; });
  AdController::AddEvent(AdController::AdEvent::staticAdClosedMethod, [&] { ++static_closed; });
  AdController::AddEvent(AdController::AdEvent::videoAdClosedMethod, [&] { ++video_closed; });
  for (AdController::AdType type : {AdController::AdType::STATIC, AdController::AdType::INTERSTITIAL}) {
    // Set before the promotion is shown, because this format decides which closed event is raised:
    // STATIC gives the static one, INTERSTITIAL the video one.
    c->fullScreen().cur_AdType = type;
    CrossPromoManager::instance()->ShowCrossPromotion(false);
    CrossPromotionDialog* d = Dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->btn_Cross->interactable);  // closes at once
    d->btn_Cross->Click();
    // Called before another frame runs, while d can still be used. If the second close raised its
    // event again, the totals below would be 2 instead of 1.
    d->CloseAd();  // a second close does nothing
    Frames(1);
  }
  EXPECT_EQ(static_closed, 1);
  EXPECT_EQ(video_closed, 1);
  EXPECT_EQ(rewards, 0);
}

TEST_F(CrossPromoTest, ANativeBannerStaysHiddenWhileACentredPromotionIsUp) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  c->nativebannerPosition = services::BannerView::Position::Top;  // not beside the panel
  int shows = 0;
  // Installed before the promotion opens, so the dialog has to add itself beside this subscriber
  // and, on closing, remove only itself.
  AdState::Get().nativeBannerShowMethod = [&] { ++shows; };
  CrossPromoManager::instance()->ShowCrossPromotion(false);
  ASSERT_TRUE(Dialog());
  AdState::Get().nativeBannerShowMethod();
  EXPECT_EQ(shows, 1);  // the earlier subscriber still hears it
  Dialog()->CloseAd();
  Frames(2);
  AdState::Get().nativeBannerShowMethod();  // the dialog has unsubscribed
  EXPECT_EQ(shows, 2);
}

}  // namespace
