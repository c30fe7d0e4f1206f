// Moving between scenes: the splash's once-per-run app-open offer, the loading screen's bar
// and timing, and the gameplay scene's pause panel (pause, resume, restart, home, Escape).
#include <gtest/gtest.h>

#include "engine/input/input_module.h"
#include "engine/platform/display.h"
#include "engine/platform/files.h"
#include "game/menus/splash_handler.h"
#include "game/menus/ui_handler.h"
#include "game/state/game_manager_utility.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

// Steps small test scenes through simulated time and checks which scene is loaded just before and
// just after each wait ends. Ad calls are recorded as strings in the order they were made, so one
// comparison checks both their content and their order. The app-open flag is static and outlives a
// scene, so the fixture sets it before and after each test. The pause tests go through the
// UIHandler instance, which exists only once the gameplay scene has been loaded.
class SceneFlowTest : public MenuFixture {
 protected:
  SceneFlowTest() { SplashHandler::ShowAppOpenOnlyOnce = true; }
  ~SceneFlowTest() override { SplashHandler::ShowAppOpenOnlyOnce = true; }
  // Fetches the handler anew on each call, so a test that loads the scene again does not keep a
  // pointer from the earlier load.
  void StartGameplay() {
    Load("PauseTiny");
    Frames(1);
    ui = UIHandler::Instance.get();
    ASSERT_NE(ui, nullptr);
  }
  // The key goes down in one frame and up in the next, so a second call counts as a new press.
  void Escape() {
    engine::input::Input& in = engine::input::GetInput();
    in.BeginFrame();
    in.InjectKey("Escape", true);
    Frames(1);
    in.BeginFrame();
    in.InjectKey("Escape", false);
    Frames(1);
  }
  UIHandler* ui = nullptr;
};

TEST_F(SceneFlowTest, TheAppOpenOfferComesOncePerRunAndTheSplashMovesOnAfterFiveSeconds) {
  AdLink::Set(&ads);
  ads.true_flags = {"FirstTime_AppOpen_Ad_Active"};
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    Load("SplashTiny");
    Frames(1);
    // 4.9 s and then 0.2 s more put the change of scene between 4.9 and 5.1 s.
    Seconds(4.9f);
    EXPECT_EQ(SceneName(), "SplashTiny");
    Seconds(0.2f);
    EXPECT_EQ(SceneName(), "Home");
  }
  // Compared after both visits: the one call belongs to the first, and the second must move on
  // without another.
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"ShowAppOpenAdAtFirstTimeIfAvailable @1"}));
}

TEST_F(SceneFlowTest, TheAppOpenOfferNeedsItsSwitchAndAnAdController) {
  ads.true_flags = {};
  AdLink::Set(&ads);
  Load("SplashTiny");
  Frames(1);
  EXPECT_TRUE(ads.calls.empty());
  EXPECT_FALSE(SplashHandler::ShowAppOpenOnlyOnce);  // the one chance of the run is spent
  AdLink::Set(nullptr);
  // The first half used up the flag, so it is set again to show that it is spent even with no ad
  // controller.
  SplashHandler::ShowAppOpenOnlyOnce = true;
  Load("SplashTiny");
  Frames(1);
  EXPECT_FALSE(SplashHandler::ShowAppOpenOnlyOnce);
}

TEST_F(SceneFlowTest, LoadingScreenFillsOverItsWaitAndLoadsOnTheFirstFrameAtOrAfterIt) {
  // Both values are global to the process. They must still be at their defaults here, or the
  // checks after the load would prove nothing.
  ASSERT_EQ(engine::platform::TargetFrameRate(), engine::platform::kPlatformFrameRate);
  ASSERT_EQ(engine::platform::GetSleepTimeout(), engine::platform::SleepTimeout::SystemSetting);
  Load("LoadingTiny");
  Frames(1);  // the start frame: t = 0
  // The frame-rate target raised and the screen kept awake, for the rest of the run.
  EXPECT_EQ(engine::platform::TargetFrameRate(), 300);
  EXPECT_EQ(engine::platform::GetSleepTimeout(), engine::platform::SleepTimeout::NeverSleep);
  EXPECT_TRUE(GameManager_Utility::Instance().Initialized);
  EXPECT_TRUE(engine::platform::FileExists(SaveFile()));
  EXPECT_EQ(Text("/Canvas/Percent"), "0%");
  // 120 frames at 60 a second are 2 s, half of the 4 s wait.
  Frames(120);  // t = 2 s
  EXPECT_EQ(Text("/Canvas/Percent"), "50%");
  EXPECT_NEAR(Obj("/Canvas/Fill")->GetComponent<engine::ui::Image>()->fill_amount, 0.5f, 1e-4f);
  // 239 frames in all give 239 / 60 = 3.983 s, or 99.6 % of the wait. The text may therefore read
  // 100% one frame before the scene changes.
  Frames(119);  // t = 3.983 s: still filling
  EXPECT_EQ(SceneName(), "LoadingTiny");
  EXPECT_EQ(Text("/Canvas/Percent"), "100%");  // 99.6 rounds up
  Frames(1);                                   // t = 4 s: loads in this frame
  EXPECT_EQ(SceneName(), "Home");
  EXPECT_EQ(engine::platform::TargetFrameRate(), 300);
}

// 12.5 goes down to 12 and 13.5 up to 14, while 2.5 and 1.5 both give 2. A wait of zero shows 100%
// instead of dividing by it.
TEST_F(SceneFlowTest, PercentRoundsHalvesToTheEvenNeighbour) {
  struct Case {
    double t, wait;
    const char* text;
  } cases[] = {{0.125, 1, "12%"}, {0.135, 1, "14%"}, {0.025, 1, "2%"}, {0.015, 1, "2%"},
               {1, 4, "25%"},     {3.98, 4, "100%"}, {0, 4, "0%"},     {2, 0, "100%"}};
  for (const Case& c : cases)
    EXPECT_EQ(SplashScreen::PercentText(c.t, c.wait), c.text) << c.t << "/" << c.wait;
}

TEST_F(SceneFlowTest, PauseStopsTimeAfterItsAdStepsAndResumeStartsItBeforeThem) {
  AdLink::Set(&ads);
  ads.true_flags = {"PauseButton_Ad_Active"};
  // The level number becomes part of the event names expected below, such as Level_3_Pause.
  GameManager_Utility::Instance().CurrentLevel = 3;
  StartGameplay();
  ui->Pause();
  EXPECT_TRUE(Active("/Canvas/Pause"));
  EXPECT_EQ(engine.time().time_scale, 0);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"HideBannerAd 0 @1", "showNativeBannerAd @1", "ShowAd 1 @1",
                                                 "CustomEvent Level_3_Pause @1"}));
  // Cleared so that the next comparison holds only the calls made by Resume.
  ads.calls.clear();
  ui->Resume();
  EXPECT_FALSE(Active("/Canvas/Pause"));
  EXPECT_EQ(engine.time().time_scale, 1);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"hideNativeBannerAd @1", "ShowBannerAd @1",
                                                 "CustomEvent Level_3_Resume @1"}));
}

TEST_F(SceneFlowTest, HomeAndRestartFromAPausedGameLoadAfterSixRealSeconds) {
  struct Case {
    bool home;
    const char* scene;
  } cases[] = {{true, "Home"}, {false, "Sablewick"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Each pass ends in another scene, so the gameplay scene has to be loaded again for the next
    // one.
    StartGameplay();
    ui->Pause();
    if (c.home)
      ui->Home();
    else
      ui->Restart();
    EXPECT_TRUE(Active("/Canvas/Loading"));
    engine.SetTimeScale(0);  // game time standing still must not hold the change back
    Seconds(5.9f);
    EXPECT_EQ(SceneName(), "PauseTiny");
    Seconds(0.2f);
    EXPECT_EQ(SceneName(), c.scene);
    // The time scale belongs to the engine and not to the scene, so the next pass would otherwise
    // begin with time stopped.
    engine.SetTimeScale(1);
  }
}

TEST_F(SceneFlowTest, EscapeOpensThePausePanelAndEscapeAgainResumes) {
  StartGameplay();
  Escape();
  EXPECT_TRUE(Active("/Canvas/Pause"));
  EXPECT_EQ(engine.time().time_scale, 0);
  // This press arrives while the time scale is 0, so the key must be handled without game time
  // moving on.
  Escape();
  EXPECT_FALSE(Active("/Canvas/Pause"));
  EXPECT_EQ(engine.time().time_scale, 1);
}

// The box starts hidden, and setting the text is what brings it up.
TEST_F(SceneFlowTest, InstructionTextShowsItsBox) {
  StartGameplay();
  EXPECT_FALSE(Active("/Canvas/Box"));
  ui->ChangeInstructionTxt("Find the safe");
  EXPECT_TRUE(Active("/Canvas/Box"));
  EXPECT_EQ(Text("/Canvas/Box/Text"), "Find the safe");
}

}  // namespace
