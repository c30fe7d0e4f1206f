// The start sequence's behaviours headless: the privacy dialog and its links, the splash's two
// panels over 12 seconds, the consent request outside the consent region, the promotion tiles'
// cycle and the iOS rate variant's timer.
#include "ads/cross_promo_manager.h"
#include "ads/gdpr_script.h"
#include "ads/rate_dialog.h"
#include "ads/splash_consent.h"
#include "engine/platform/browser.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/ads/ads_fixture.h"

namespace {

// Runs the start-up scripts on a stepped engine and checks what each shows, sends or opens. The
// fixture swaps the URL launcher for a lambda that collects addresses in `opened`, so no link
// leaves the test. Each test builds scene objects by hand, attaches the script, fills in its
// fields before the first frame, and then calls Frames, where 60 frames make one second. The
// consent test goes furthest: the splash, the ad controller and GDPRScript have to come in that
// order for the waiting to be seen.
class StartSequenceTest : public AdsFixture {
 protected:
  StartSequenceTest() {
    engine::platform::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  // The lambda holds `this`; left in place, it would write to a destroyed fixture.
  ~StartSequenceTest() override { engine::platform::SetUrlLauncher(nullptr); }
  std::vector<std::string> opened;
};

TEST_F(StartSequenceTest, ThePrivacyDialogShowsUntilAcceptedAndOpensOnlyWebLinks) {
  // Both passes use the same preferences, so the acceptance stored by Yes() in run 0 is what keeps
  // the dialog hidden in run 1.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    engine::SceneObject* root = engine.active_scene().CreateRoot("Privacy");
    engine::SceneObject* dialog = root->AddChild(std::make_unique<engine::SceneObject>("Dialog"));
    // Starts hidden, so finding it active in run 0 proves that the script showed it.
    dialog->SetActive(false);
    ConsentScript* s = root->AddComponent<ConsentScript>();
    s->SplashScreen = "NoSuchScene";
    s->PrivacyPolicyLink = "https://sablewick.example/privacy";
    s->TermConditionsLink = "file:///etc/passwd";
    Frames(1);
    EXPECT_EQ(s->dialog.get(), dialog);
    // First run: the dialog waits; once accepted it is not shown again.
    EXPECT_EQ(dialog->active_self(), run == 0);
    if (run == 0) {
      s->openPrivacyPolicy();
      s->openTermPolicy();
      // Two links were asked for but one was recorded: the file address never reaches the
      // launcher.
      EXPECT_EQ(opened, std::vector<std::string>{"https://sablewick.example/privacy"});
      s->Yes();
      EXPECT_FALSE(dialog->active_self());
      EXPECT_EQ(engine::platform::Preferences().GetInt(ConsentScript::kFirstTimeKey, 0), 1);
    }
    engine.DestroyImmediate(root);
    Frames(1);
  }
}

TEST_F(StartSequenceTest, TheSplashShowsItsPanelsSixSecondsEachThenLoadsTheNextScene) {
  engine::SceneObject* root = engine.active_scene().CreateRoot("SplashLogo");
  engine::SceneObject* gdpr = root->AddChild(std::make_unique<engine::SceneObject>("GDPR"));
  engine::SceneObject* init = root->AddChild(std::make_unique<engine::SceneObject>("Init"));
  // GDPR starts hidden and Init shown, the reverse of what the first frame must give.
  gdpr->SetActive(false);
  SplashLogoScenee* s = root->AddComponent<SplashLogoScenee>();
  s->GDPR_Panel = gdpr;
  s->Ads_Init_Panel = init;
  s->NextScene = "Privacy";
  EXPECT_TRUE(GDPRScript::AwaitingConsentAnswer());  // the ads wait for the splash's request
  Frames(1);
  EXPECT_TRUE(gdpr->active_self());
  EXPECT_FALSE(init->active_self());
  // Six seconds are 360 frames; the 2 extra keep rounding in the summed frame times from leaving
  // the switch a frame short.
  Frames(60 * 6 + 2);
  EXPECT_FALSE(gdpr->active_self());
  EXPECT_TRUE(init->active_self());
  Frames(60 * 6 + 2);
  EXPECT_NE(engine.Find("/Privacy"), nullptr);  // the next scene is up
}

TEST_F(StartSequenceTest, OutsideTheConsentRegionTheRequestStopsAndTheAdsStartAsUsual) {
  std::unique_ptr<HttpTestServer> site = Answering(200);
  Sites({site->url("/")});
  engine.active_scene().CreateRoot("SplashLogo")->AddComponent<SplashLogoScenee>();  // the start sequence
  AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(c);
  ASSERT_TRUE(PumpUntilLog("------Internet Available------"));
  // Half a second in which the ads could start too early; without it the next check would prove
  // little.
  Frames(30);
  EXPECT_FALSE(AdState::Get().isInitialized);  // waits for the splash's consent answer
  engine.active_scene().CreateRoot("GDPR")->AddComponent<GDPRScript>();
  ASSERT_TRUE(PumpUntilLog("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
  EXPECT_EQ(services::ConsentInformation::Instance().status(), services::ConsentStatus::NotRequired);
  EXPECT_EQ(engine.Find("/ConsentForm"), nullptr);
  // No form was shown, yet the adapter is still told that consent is given.
  EXPECT_TRUE(services::AdsNetwork::Instance().AdapterConsentOf("Lumen")->consent);
  // The controller's own request stood down: one request only.
  EXPECT_EQ(log.Count("ccc"), 1);
}

TEST_F(StartSequenceTest, APromotionTileCyclesThroughTheCards) {
  AdController* c = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
  ASSERT_TRUE(c);
  c->SetEnabled(false);
  engine::SceneObject* root = engine.active_scene().CreateRoot("Widget");
  root->SetActive(false);  // wired first, then shown
  engine::SceneObject* tile = root->AddChild(std::make_unique<engine::SceneObject>("Tile"));
  engine::SceneObject* button = tile->AddChild(std::make_unique<engine::SceneObject>("Download"));
  auto* b = button->AddComponent<engine::ui::Button>();
  auto* t = tile->AddComponent<engine::ui::TextLabel>();
  AdWidget* w = root->AddComponent<AdWidget>();
  w->tile = tile;
  w->title = t;
  w->downloadButton = b;
  root->SetActive(true);
  Frames(2);
  EXPECT_FALSE(tile->active_self());  // 0.2 s before the tile shows
  // 14 frames so far, about 0.23 s, just past the 0.2 s delay.
  Frames(12);
  EXPECT_TRUE(tile->active_self());
  EXPECT_FALSE(b->interactable);  // clickable 1 s later
  const std::string first = t->text;
  EXPECT_FALSE(first.empty());
  // 76 frames in all, about 1.27 s; the button is due at 0.2 + 1 = 1.2 s, which is frame 72.
  Frames(62);
  EXPECT_TRUE(b->interactable);
  w->Download();
  EXPECT_TRUE(Reported("AdAnalysis:CP_WIDGET"));
  ASSERT_EQ(opened.size(), 1u);
  // Searching from position 0 backwards can match at the start only, so this is a prefix test.
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
  Frames(60 * 60 + 20);  // 60 s up, then the next card
  EXPECT_NE(t->text, first);
}

TEST_F(StartSequenceTest, TheIosVariantShowsItsOkAfterAboutAFifthLessThanASecond) {
  engine::SceneObject* root = engine.active_scene().CreateRoot("IosRate");
  engine::SceneObject* loading = root->AddChild(std::make_unique<engine::SceneObject>("Loading"));
  engine::SceneObject* ok = root->AddChild(std::make_unique<engine::SceneObject>("Ok"));
  ok->SetActive(false);
  auto* m = root->AddComponent<IOSRateMenuSupportManager>();
  m->txt_Loading = loading->AddComponent<engine::ui::TextLabel>();
  m->txt_Ok = ok->AddComponent<engine::ui::TextLabel>();
  Frames(48);  // 0.8 s
  // Game time stands still while the text loads, so the wait must run on unscaled time or it would
  // never end.
  EXPECT_EQ(engine::GetTime().time_scale, 0);
  EXPECT_FALSE(ok->active_self());
  // 1 / 1.2 s is about 0.833 s, or 50 frames: 48 falls short of it and 51 is past it.
  Frames(3);  // past 1 / 1.2 s
  EXPECT_TRUE(ok->active_self());
  EXPECT_FALSE(loading->active_self());
  m->okButtonCLicked();
  EXPECT_EQ(engine::GetTime().time_scale, 1);
}

}  // namespace
