// The stand-in's full-screen ads on screen: a panel with a close button after a few seconds;
// a rewarded ad earns its reward when its countdown has run out.
#include "services/full_screen_ad_panel.h"

#include "engine/ui/selectable.h"
#include "tests/ads/ads_fixture.h"

namespace {

class FullScreenAdPanelTest : public AdsFixture {
 protected:
  // Both the initialisation and the load answer later through callbacks, so each is pumped for
  // before going on. Loading starts only once the network has reported ready.
  std::shared_ptr<services::FullScreenAd> Loaded(services::AdFormat format) {
    services::AdsNetwork& network = services::AdsNetwork::Instance();
    bool ready = false;
    network.Initialize([&](const std::map<std::string, services::AdapterStatus>&) { ready = true; });
    EXPECT_TRUE(PumpUntil([&] { return ready; }));
    std::shared_ptr<services::FullScreenAd> ad;
    network.Load(format, "unit",
                 [&](std::shared_ptr<services::FullScreenAd> a, const services::AdError*) { ad = a; });
    EXPECT_TRUE(PumpUntil([&] { return ad != nullptr; }));
    return ad;
  }
};

TEST_F(FullScreenAdPanelTest, TheCloseButtonComesAfterItsWaitAndRewardedAdsPayOnlyThen) {
  struct Case {
    services::AdFormat format;
    float wait;
    bool rewarded;
  };
  for (const Case& c :
       {Case{services::AdFormat::Interstitial, 3, false}, Case{services::AdFormat::Rewarded, 5, true}}) {
    SCOPED_TRACE(services::AdFormatName(c.format));
    std::shared_ptr<services::FullScreenAd> ad = Loaded(c.format);
    ASSERT_TRUE(ad);
    // Atomic because the ad's events may arrive from the network's thread.
    std::atomic<int> closed{0}, rewards{0};
    ad->OnAdFullScreenContentClosed = [&] { ++closed; };
    ad->Show([&](const std::string&, double) { ++rewards; });
    engine::SceneObject* panel = engine.Find("/FullScreenAd");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(
        engine.Find("/FullScreenAd/Card/Product")->GetComponent<engine::ui::TextLabel>()->text.empty());
    engine::SceneObject* close = engine.Find("/FullScreenAd/Close");
    // At 60 frames a second this stops 10 frames short of the wait: 170 of 180 for the
    // interstitial, 290 of 300 for the rewarded ad. The 20 frames further down then carry it past.
    Frames(static_cast<int>(c.wait * 60) - 10);
    EXPECT_FALSE(close->active_self());
    // Called directly because the hidden button cannot be clicked, so the panel itself has to
    // refuse.
    CallOperation(*panel, "FullScreenAdPanel.Close");  // too early: nothing happens
    EXPECT_TRUE(ad->showing());
    Frames(20);
    ASSERT_TRUE(close->active_self());
    close->GetComponent<engine::ui::Button>()->Click();
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    // The interstitial gets the same reward callback but must not call it.
    EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
    // The panel goes a little after the close. It must be gone before the next turn looks up the
    // same path.
    Frames(2);
    EXPECT_EQ(engine.Find("/FullScreenAd"), nullptr);
  }
}

}  // namespace
