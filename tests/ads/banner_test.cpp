// Banners and their painted backgrounds: reuse of a kind's one view, hiding and destroying,
// ads removed, sizes from the view or from defaults, anchors, and the safe-area line.
#include "ads/banner_bg_manager.h"
#include "engine/render/canvas2d.h"
#include "engine/ui/ui_system.h"
#include "services/banner_ad_overlay.h"
#include "tests/ads/ads_fixture.h"

namespace {

using Kind = AdController::BannerAdTypes;
using P = services::BannerView::Position;

class BannerTest : public AdsFixture {
 protected:
  BannerTest() {
    engine::platform::SetScreenDpi(160);
    engine::ui::UiSystem::Current()->SetScreenSize({1280, 720});
    AdState::Get().isInternetAvaialble = true;  // as after a working connectivity check
    services::AdsNetwork::Instance().Initialize(nullptr);
  }
  // A controller that does not start up (no connectivity check): only its banners are used.
  AdController* Controller(bool smart = false) {
    AdController* c = PlaceController([smart](AdController& a) {
      a.useRemoteConfig = false;
      a.HasSmartbanner = smart;
    });
    if (c) c->SetEnabled(false);
    return c;
  }
  BannerBgManager* Painter(AdController* c) { return c ? c->bannerBGScript.get() : nullptr; }
};

TEST_F(BannerTest, ASecondRequestReusesTheViewShowsItAndRaisesSuccessAtOnce) {
  AdController* c = Controller();
  ASSERT_TRUE(c && Painter(c));
  int successes = 0;
  AdState::Get().bannerLoadingSuccessfulMethod = [&] { ++successes; };
  c->ShowBannerAd(Kind::BANNER);
  ASSERT_TRUE(c->banners().bannerView);
  EXPECT_TRUE(c->banners().isBannerAdBeingRequested);
  ASSERT_TRUE(PumpUntil([&] { return successes == 1; }));
  EXPECT_FALSE(c->banners().isBannerAdBeingRequested);
  EXPECT_TRUE(log.Contains("------ BANNER AD LOADED -------"));
  EXPECT_TRUE(c->banners().bannerView->visible());
  EXPECT_TRUE(Reported("AdAnalysis:BANNER"));

  std::shared_ptr<services::BannerView> first = c->banners().bannerView;
  c->HideBannerAd(Kind::BANNER);
  EXPECT_FALSE(first->visible());
  EXPECT_EQ(Painter(c)->bannerHeight, 0);
  c->ShowBannerAd(Kind::BANNER);
  EXPECT_EQ(successes, 2);  // at once, no new load
  EXPECT_EQ(c->banners().bannerView, first);
  EXPECT_TRUE(first->visible());
  EXPECT_EQ(services::AdsNetwork::Instance().load_requests(), 1);
  EXPECT_EQ(Painter(c)->bannerWidht, 320);  // the view's own pixels
  EXPECT_EQ(Painter(c)->bannerHeight, 50);
  // The overlay draws it at the top centre, where the template anchors it.
  EXPECT_EQ(services::BannerViewOrigin(*first, {1280, 720}, 320, 50).x, 480);
  EXPECT_EQ(services::AdsNetwork::Instance().VisibleBanners().size(), 1u);

  // Destroying forgets the view; the next show requests a new one.
  c->DestroyBannerAd(Kind::BANNER);
  EXPECT_FALSE(c->IsBannerAdAvailable());
  EXPECT_TRUE(first->destroyed());
  EXPECT_TRUE(services::AdsNetwork::Instance().VisibleBanners().empty());
  c->ShowBannerAd(Kind::BANNER);
  EXPECT_NE(c->banners().bannerView, first);
  EXPECT_EQ(services::AdsNetwork::Instance().load_requests(), 2);
}

TEST_F(BannerTest, HidingAKindNeverRequestedOnlyClearsItsBackground) {
  AdController* c = Controller();
  ASSERT_TRUE(c && Painter(c));
  for (Kind kind : {Kind::BANNER, Kind::ADAPTIVE, Kind::NATIVE}) {
    Painter(c)->SetDefaultBannerSize();
    Painter(c)->SetDefaultAdaptiveBannerSize();
    Painter(c)->SetDefaultNativeSize();
    c->HideBannerAd(kind);
    EXPECT_EQ(Painter(c)->bannerHeight == 0, kind == Kind::BANNER);
    EXPECT_EQ(Painter(c)->adaptiveBannerHeight == 0, kind == Kind::ADAPTIVE);
    EXPECT_EQ(Painter(c)->nativeHeight == 0, kind == Kind::NATIVE);
  }
  EXPECT_FALSE(c->banners().bannerView || c->banners().adaptiveBannerView || c->banners().nativeBannerView);
  EXPECT_EQ(services::AdsNetwork::Instance().load_requests(), 0);
  c->HideBannerAd(static_cast<Kind>(7));  // no such kind: one warning
  EXPECT_TRUE(log.Contains("is no banner kind"));
}

TEST_F(BannerTest, WithAdsRemovedNothingIsRequestedAndRemovalDestroysTheBanner) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  c->ShowBannerAd(Kind::BANNER);
  ASSERT_TRUE(PumpUntil([&] { return c->banners().bannerView && c->banners().bannerView->loaded(); }));
  std::shared_ptr<services::BannerView> view = c->banners().bannerView;
  AdConstants::disableAds();
  EXPECT_FALSE(c->banners().bannerView);
  EXPECT_TRUE(view->destroyed());
  for (Kind kind : {Kind::BANNER, Kind::ADAPTIVE, Kind::NATIVE}) c->ShowBannerAd(kind);
  EXPECT_EQ(services::AdsNetwork::Instance().load_requests(), 1);
  EXPECT_EQ(Painter(c)->bannerHeight + Painter(c)->adaptiveBannerHeight + Painter(c)->nativeHeight, 0);
}

TEST_F(BannerTest, OfflineOnlyThePlaceholderShowsAndAFailedLoadForgetsTheView) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  AdState::Get().isInternetAvaialble = false;
  c->ShowBannerAd(Kind::NATIVE);
  EXPECT_FALSE(c->banners().nativeBannerView);
  EXPECT_EQ(Painter(c)->nativeWidht, 270);
  EXPECT_EQ(Painter(c)->nativeHeight, 230);

  AdState::Get().isInternetAvaialble = true;
  services::AdsNetworkConfig none = services::AdsNetwork::Instance().config();
  none.fill_rate = 0;
  services::AdsNetwork::Reset(std::make_unique<services::AdsNetwork>(none));
  services::AdsNetwork::Instance().Initialize(nullptr);
  int failed = 0;
  AdState::Get().nativeBannerLoadingFailedMethod = [&] { ++failed; };
  c->ShowBannerAd(Kind::NATIVE);
  ASSERT_TRUE(PumpUntil([&] { return failed == 1; }));
  EXPECT_FALSE(c->banners().nativeBannerView);
  EXPECT_FALSE(c->banners().isNativeBannerAdBeingRequested);
  EXPECT_TRUE(log.Contains("------ LOAD FAILED NATIVE BANNER AD -------"));
  EXPECT_EQ(Painter(c)->nativeHeight, 250);  // the frame keeps its last size until hidden
}

TEST_F(BannerTest, BackgroundSizesComeFromTheViewOrFromDefaultsInDp) {
  // One row pairs a smart setting and a screen density with a view size, and gives the background
  // expected in pixels.
  struct Case {
    const char* name;
    bool smart;
    float dpi;
    services::AdSize size;
    float width, height;  // the normal banner's background
  };
  // Sizes scale by dpi / 160. At 320 dpi a 320 x 50 view gives 640 x 100, and at 240 dpi the 290 x
  // 30 default gives 435 x 45. A zero height selects the defaults, except that a smart banner
  // keeps the full screen width of 1280.
  const Case cases[] = {
      {"standard view", false, 160, services::AdSize::Banner(), 320, 50},
      {"denser screen", false, 320, services::AdSize::Banner(), 640, 100},
      {"zero-height view: defaults", false, 160, {320, 0, false}, 290, 30},
      {"zero-height view, denser: defaults", false, 240, {320, 0, false}, 435, 45},
      {"smart banner view", true, 160, services::AdSize::SmartBanner(), 1280, 50},
      {"smart, zero height: the screen width", true, 160, {0, 0, true}, 1280, 30},
  };
  AdController* c = Controller();
  ASSERT_TRUE(c);
  BannerBgManager* bg = Painter(c);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c->HasSmartbanner = k.smart;
    engine::platform::SetScreenDpi(k.dpi);
    // The view comes straight from the network, so its size is chosen by the row and not by the
    // controller. No frame is stepped before it is measured, so the size does not depend on the
    // load having finished.
    std::shared_ptr<services::BannerView> view =
        services::AdsNetwork::Instance().LoadBanner("unit", k.size, P::Bottom);
    bg->SetBannerSize(view.get());
    EXPECT_FLOAT_EQ(bg->bannerWidht, k.width);
    EXPECT_FLOAT_EQ(bg->bannerHeight, k.height);
    view->Destroy();
  }
  // Smart banners widen the default normal and native backgrounds to the screen width.
  engine::platform::SetScreenDpi(160);
  // Only the normal and native widths follow the smart setting. The adaptive default is 1280 x 20
  // in both rounds.
  for (bool smart : {false, true}) {
    c->HasSmartbanner = smart;
    bg->SetDefaultBannerSize();
    bg->SetDefaultNativeSize();
    bg->SetDefaultAdaptiveBannerSize();
    EXPECT_EQ(bg->defaultBannerWidht, smart ? 1280 : 290);
    EXPECT_EQ(bg->defaultNativeWidht, smart ? 1280 : 270);
    EXPECT_EQ(bg->defaultAdaptiveWidht, 1280);
    EXPECT_EQ(bg->defaultAdaptiveHeight, 20);
  }
}

TEST_F(BannerTest, EveryAnchorHasItsPositionAndTheLabelStaysInsideTheImage) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  BannerBgManager* bg = Painter(c);
  BannerBgManager::BannerImage image;
  image.width = 351;  // odd: the halves are whole numbers
  image.height = 70;
  // The label's corner of the image: lower right for top, bottom, centre and top-left, and for
  // the other corners the one across from the screen's corner.
  struct Case {
    P anchor;
    float x, y;
    bool right, lower;
  };
  const Case cases[] = {{P::Top, 465, 0, true, true},         {P::Bottom, 465, 650, true, true},
                        {P::TopLeft, 0, 0, true, true},       {P::TopRight, 929, 0, false, true},
                        {P::BottomLeft, 0, 650, true, false}, {P::BottomRight, 929, 650, false, false},
                        {P::Center, 465, 325, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.anchor));
    const auto p = bg->GetBannerPosition(k.anchor, image, false, static_cast<int>(Kind::BANNER));
    EXPECT_EQ(p.posX, k.x);
    EXPECT_EQ(p.posY, k.y);
    EXPECT_GE(p.labelX, p.posX);
    EXPECT_LE(p.labelX + bg->label_Widht, p.posX + image.width);
    EXPECT_GE(p.labelY, p.posY);
    EXPECT_LE(p.labelY + bg->label_Height, p.posY + image.height);
    const float label_mid_x = p.labelX + bg->label_Widht / 2.0f - p.posX;
    const float label_mid_y = p.labelY + bg->label_Height / 2.0f - p.posY;
    EXPECT_EQ(label_mid_x > image.width / 2.0f, k.right);
    EXPECT_EQ(label_mid_y > image.height / 2.0f, k.lower);
    EXPECT_EQ(bg->GetBannerPosition(k.anchor, image, false, static_cast<int>(Kind::ADAPTIVE)).posX, 0);
  }
}

TEST_F(BannerTest, ThePaintPassBuildsAFramedImageWithTheMargins) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  BannerBgManager* bg = Painter(c);
  bg->SetDefaultBannerSize();
  bg->PaintBackgrounds();
  ASSERT_TRUE(bg->showBannerBg && bg->bannerTexture && bg->bannerPos);
  const BannerBgManager::BannerImage& img = *bg->bannerTexture;
  EXPECT_EQ(img.width, 290 + 30);
  EXPECT_EQ(img.height, 30 + 20);
  // The stored size keeps the margin, and another paint adds none.
  EXPECT_EQ(bg->bannerWidht, 290 + 30);
  EXPECT_EQ(bg->bannerHeight, 30 + 20);
  bg->PaintBackgrounds();
  EXPECT_EQ(bg->bannerWidht, 290 + 30);
  EXPECT_EQ(bg->bannerTexture->width, 290 + 30);
  const uint32_t border = img.At(0, 0), fill = img.At(img.width / 2, img.height / 2);
  EXPECT_NE(border, fill);
  EXPECT_EQ(img.At(2, 20), border);  // within borderWidth (3) of the left edge
  EXPECT_EQ(img.At(3, 20), fill);
  EXPECT_EQ(img.At(100, img.height - 3), border);
  EXPECT_EQ(bg->bannerPos->posY, 0);  // anchored at the top
  EXPECT_FALSE(bg->showNativeBg);

  // The native frame keeps the same margin; the adaptive one spans the screen and is 30 taller,
  // as its drawn placeholder is.
  bg->SetDefaultNativeSize();
  bg->SetDefaultAdaptiveBannerSize();
  bg->PaintBackgrounds();
  ASSERT_TRUE(bg->nativeTexture && bg->adaptiveTexture && bg->adaptivePos);
  EXPECT_EQ(bg->nativeWidht, 270 + 30);
  EXPECT_EQ(bg->nativeHeight, 230 + 20);
  EXPECT_EQ(bg->nativeTexture->width, 270 + 30);
  EXPECT_EQ(bg->nativeTexture->height, 230 + 20);
  EXPECT_EQ(bg->adaptiveBannerWidht, 1280);
  EXPECT_EQ(bg->adaptiveBannerHeight, 20 + 30);
  EXPECT_EQ(bg->adaptiveTexture->height, 20 + 30);
  EXPECT_EQ(bg->adaptivePos->posY, 720 - (20 + 30));  // anchored at the bottom, margin included
  // A new size from the view starts again from the view's own pixels.
  bg->SetDefaultBannerSize();
  EXPECT_EQ(bg->bannerWidht, 290);
}

TEST_F(BannerTest, ANewSafeAreaIsAppliedOnceAndLogged) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  BannerBgManager* bg = Painter(c);
  // Drops whatever creation logged, so that the checks below see only lines from the stepped
  // frames.
  log.Clear();
  Frames(3);
  EXPECT_FALSE(log.Contains("New safe area applied"));  // nothing changed since creation
  bg->simulatedSafeArea = {44, 0, 1192, 700};
  // Two frames with a count of one: the second frame finds the same area and must not apply or log
  // it again.
  Frames(2);
  EXPECT_EQ(
      log.Count(
          "New safe area applied to AdController: x=44, y=0, w=1192, h=700 on full extents w=1280, h=720"),
      1);
  // With ConformX off the horizontal inset is ignored, so x = 44 and width 1192 become 0 and 1280.
  // The area is applied by hand because a frame would skip one that has not changed.
  bg->ConformX = false;
  bg->ApplySafeArea(bg->simulatedSafeArea);
  EXPECT_EQ(bg->SafeAreaRect.width, 1280);
  EXPECT_EQ(bg->SafeAreaRect.x, 0);
}

}  // namespace

namespace {

// Counts the entries of /proc/self/task, where Linux keeps one per live thread of the process. If
// the folder cannot be opened the result is 0.
int ThreadCount() {
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
       !ec && it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

// A tap on a drawn banner reaches its view as a tap on a real banner would: the click, then the
// landing page opened and closed; a tap beside it, or on a hidden banner, is not taken.
TEST_F(BannerTest, ATapOnADrawnBannerRaisesItsClickAndOpenedEvents) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  int loaded = 0;
  AdState::Get().nativeBannerShowMethod = [&] { ++loaded; };
  c->ShowBannerAd(Kind::NATIVE);
  ASSERT_TRUE(PumpUntil([&] { return loaded == 1; }));
  const engine::Vec2 screen{1280, 720};
  // The medium rectangle, 300 x 250 at the bottom left.
  EXPECT_EQ(services::BannerAdOverlay::BannerAt({299, 470}, screen), c->banners().nativeBannerView);
  EXPECT_FALSE(services::BannerAdOverlay::BannerAt({300, 600}, screen));
  EXPECT_FALSE(services::BannerAdOverlay::PointerDown({640, 360}, screen));
  EXPECT_TRUE(services::BannerAdOverlay::PointerDown({150, 600}, screen));
  ASSERT_TRUE(PumpUntilLog("Banner view full screen content closed."));
  EXPECT_TRUE(log.Contains("Banner view was clicked."));
  EXPECT_TRUE(log.Contains("------ SHOWING NATIVE BANNER AD -------"));
  c->HideBannerAd(Kind::NATIVE);
  EXPECT_FALSE(services::BannerAdOverlay::PointerDown({150, 600}, screen));
}

// Counts what is drawn onto it.
class CountingCanvas final : public engine::render::Canvas2D {
 public:
  int drawn = 0;
  void NewFrame() override {}
  void Render() override {}
  engine::Vec2 Size() const override { return {1280, 720}; }
  void FillRect(engine::Vec2, engine::Vec2, engine::Color, float) override { ++drawn; }
  void StrokeRect(engine::Vec2, engine::Vec2, engine::Color, float, float) override { ++drawn; }
  void FillRectRotated(engine::Vec2, engine::Vec2, float, engine::Color) override { ++drawn; }
  void Line(engine::Vec2, engine::Vec2, engine::Color, float) override { ++drawn; }
  void Circle(engine::Vec2, float, engine::Color, bool, float) override { ++drawn; }
  void Text(engine::Vec2, engine::Vec2, std::string_view, float, engine::Color, engine::render::TextAlign,
            bool) override {
    ++drawn;
  }
  void TextAt(engine::Vec2, std::string_view, float, engine::Color) override { ++drawn; }
  engine::Vec2 MeasureText(std::string_view, float size, float) const override { return {size, size}; }
  void Image(std::string_view, engine::Vec2, engine::Vec2, engine::Color, engine::render::ImageFill,
             float) override {
    ++drawn;
  }
  bool ImageSize(std::string_view, engine::Vec2*) override { return false; }
  void PushClip(engine::Vec2, engine::Vec2) override {}
  void PopClip() override {}
};

// A full-screen ad covers the banners: while one is on screen, neither the banner nor its
// painted frame is drawn, and a press where the banner stands is not the banner's.
TEST_F(BannerTest, BannersLieUnderAFullScreenAd) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  int loaded = 0;
  AdState::Get().nativeBannerShowMethod = [&] { ++loaded; };
  c->ShowBannerAd(Kind::NATIVE);
  ASSERT_TRUE(PumpUntil([&] { return loaded == 1; }));
  const engine::Vec2 screen{1280, 720};
  auto drawn = [&] {
    CountingCanvas canvas;
    services::BannerAdOverlay::Draw(canvas);
    engine::render::SetGuiCanvas(&canvas);
    Painter(c)->PaintBackgrounds();
    engine::render::SetGuiCanvas(nullptr);
    return canvas.drawn;
  };
  EXPECT_GT(drawn(), 0);
  std::shared_ptr<services::FullScreenAd> ad;
  services::AdsNetwork::Instance().Load(
      services::AdFormat::Interstitial, "sw-android-interstitial",
      [&](std::shared_ptr<services::FullScreenAd> a, const services::AdError*) { ad = std::move(a); });
  ASSERT_TRUE(PumpUntil([&] { return ad != nullptr; }));
  ad->Show();
  ASSERT_TRUE(services::AdsNetwork::Instance().ShowingAd());
  EXPECT_EQ(drawn(), 0);
  EXPECT_FALSE(services::BannerAdOverlay::BannerAt({150, 600}, screen));
  EXPECT_FALSE(services::BannerAdOverlay::PointerDown({150, 600}, screen));
  ad->Close(false);
  ASSERT_TRUE(PumpUntil([&] { return !services::AdsNetwork::Instance().ShowingAd(); }));
  EXPECT_GT(drawn(), 0);
  EXPECT_EQ(services::BannerAdOverlay::BannerAt({150, 600}, screen), c->banners().nativeBannerView);
  EXPECT_FALSE(log.Contains("Banner view was clicked."));
}

// Views the controller still holds when the network goes do not keep its timer thread: it ends
// with the network, and the old views deliver nothing more.
TEST_F(BannerTest, ViewsHeldAfterTheNetworkEndsDoNotKeepItsThread) {
  AdController* c = Controller();
  ASSERT_TRUE(c);
  int loaded = 0;
  AdState::Get().bannerLoadingSuccessfulMethod = [&] { ++loaded; };
  c->ShowBannerAd(Kind::BANNER);
  ASSERT_TRUE(PumpUntil([&] { return loaded == 1; }));
  std::shared_ptr<services::BannerView> view = c->banners().bannerView;
  ASSERT_TRUE(view);
  const int before = ThreadCount();
  services::AdsNetwork::Reset(nullptr);
  EXPECT_EQ(ThreadCount(), before - 1);
  int clicks = 0;
  view->OnAdClicked = [&] { ++clicks; };
  view->Hide();
  view->Show();
  view->Click();
  for (int i = 0; i < 5; ++i) engine::platform::Dispatcher().RunPending();
  EXPECT_EQ(clicks, 0);
}

}  // namespace
