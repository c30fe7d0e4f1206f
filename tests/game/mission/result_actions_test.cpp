// The result panels' actions of the mission controller, headless on a tiny scene, with a
// recording stand-in for the ad layer where an action asks for ads or analytics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/platform/files.h"
#include "engine/ui/graphic.h"
#include "game/mission/game_controller.h"
#include "game/state/ad_link.h"
#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"
#include "tests/support/game_fixture.h"
#include "tests/support/recording_ads.h"

namespace {

// Each test drives the controller's actions directly and checks the session, the save file and the
// scene's panels. `gc` is read once, in SetUp, and a scene load puts a new controller in its
// place, so after a reload go through `GameController::Instance` instead.
class ResultActions : public GameFixture {
 protected:
  void SetUp() override {
    engine.SetBuildScenes({"Tiny", "MissionTiny"});  // reloads go by build index
    Load("MissionTiny");
    Frames(1);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    // The low-cash and cash-added checks read their text and colour through this reference, so it
    // has to point at a label of the loaded scene before an action runs.
    gc->Game_Elements.FailLowCash = engine::Ref<engine::ui::TextLabel>(
        Obj("/Canvas/LevelFailed/Reason")->GetComponent<engine::ui::TextLabel>());
  }
  // Tests link a RecordingAds that lives on their own stack. Unlinking it here, even after a
  // failed ASSERT, keeps the next test from calling a destroyed object.
  void TearDown() override { AdLink::Set(nullptr); }
  // InIt takes no argument: the level and the phase reach it through the session, so both are set
  // before the call.
  void StartLevel(int n) {
    auto& s = GameManager_Utility::Instance();
    s.CurrentLevel = n;
    s.GameState = GamePhase::OnMission;
    gc->InIt();
  }
  SaveData& save() { return *SaveData::Instance; }
  GameController* gc = nullptr;
};

TEST_F(ResultActions, BailWithExactly500PaysSavesAndReloadsElseLowCash) {
  // One coin short of the price: nothing is taken, and the frame that follows gives a wrongly
  // requested reload time to show up as a changed controller.
  save().Coins = 499;
  gc->BailOut();
  Frames(1);
  EXPECT_EQ(save().Coins, 499);
  EXPECT_EQ(gc, GameController::Instance.get()) << "no reload without the bail";
  auto* label = gc->Game_Elements.FailLowCash.get();
  EXPECT_EQ(label->text, "Low Cash");
  EXPECT_EQ(label->color.r, 1.0f);

  // The boundary itself pays: 500 - 500 leaves 0. The file is read before any frame runs, so the
  // payment must be on disk before the scene is replaced.
  save().Coins = 500;
  gc->BailOut();
  EXPECT_EQ(save().Coins, 0);
  EXPECT_NE(engine::platform::ReadTextFile(SaveFile())->find("\"Coins\": 0"), std::string::npos);
  EXPECT_TRUE(Active("/Canvas/Loading"));
  Frames(2);
  EXPECT_NE(GameController::Instance.get(), nullptr);
  EXPECT_FALSE(Active("/Canvas/Loading")) << "a fresh copy of the scene";
}

TEST_F(ResultActions, NextLevelStopsAtTheLastPlayableLevel) {
  gc->NextScene = "MissionTiny";
  StartLevel(3);
  // Level 3 of 3 has no successor, so the session stays at 3. With 6 playable levels the same call
  // moves it to 4.
  gc->PlayableLevels = 3;
  gc->NextLevel();
  Frames(1);
  EXPECT_EQ(GameManager_Utility::Instance().CurrentLevel, 3);
  EXPECT_FALSE(Active("/Canvas/Loading"));

  RecordingAds ads;
  AdLink::Set(&ads);
  gc->PlayableLevels = 6;
  gc->NextLevel();
  EXPECT_EQ(GameManager_Utility::Instance().CurrentLevel, 4);
  EXPECT_EQ(GameManager_Utility::Instance().GameState, GamePhase::OnMission);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"flow gameplay_to_next_level gameplay_to_next_level 3"}));
  EXPECT_TRUE(Active("/Canvas/Loading"));
  Frames(1);
  EXPECT_FALSE(Active("/Canvas/Loading")) << "NextScene loaded afresh";
}

TEST_F(ResultActions, MainMenuAsksForItsAdsAndLoadsThePreviousSceneFiveSecondsLater) {
  RecordingAds ads;
  AdLink::Set(&ads);
  gc->PreviousScene = "MissionTiny";
  GameManager_Utility::Instance().CurrentLevel = 2;
  // Pausing first gives the time scale and listener checks below something to prove: MainMenu has
  // to undo both.
  gc->PauseGame();
  gc->MainMenu();
  EXPECT_EQ(engine.time().time_scale, 1.0f);
  EXPECT_FALSE(engine::audio::ListenerPaused());
  EXPECT_EQ(ads.calls,
            (std::vector<std::string>{"showNativeBannerAd", "HideBannerAd 0", "flag HomeButton_Ad_Active",
                                      "ShowAd 1", "event Level_2_Home"}));
  // 4.9 s and then 0.2 s more bracket the 5 s wait from both sides, ending at 5.1 s.
  Seconds(4.9f);
  EXPECT_TRUE(Active("/Canvas/Loading")) << "still waiting";
  Seconds(0.2f);
  EXPECT_FALSE(Active("/Canvas/Loading")) << "PreviousScene loaded after 5 s";
}

TEST_F(ResultActions, CoinOfferAsksForARewardedAdAndTheRewardAdds500) {
  const int coins = save().Coins;
  gc->AddCoins();  // no ad layer: nothing happens
  EXPECT_EQ(save().Coins, coins);

  RecordingAds ads;
  AdLink::Set(&ads);
  gc->AddCoins();
  EXPECT_EQ(ads.calls,
            (std::vector<std::string>{
                "text Are You Sure You Want To Watch Reward Video AD ? \n To Get 500 Cash", "ShowAd 3"}));
  // Asking for the ad pays nothing by itself. The coins come only with AddCoinsAfterAd, which the
  // test calls in place of the ad layer.
  EXPECT_EQ(save().Coins, coins);
  gc->AddCoinsAfterAd();
  EXPECT_EQ(save().Coins, coins + 500);
  EXPECT_NE(engine::platform::ReadTextFile(SaveFile())->find("\"Coins\": " + std::to_string(coins + 500)),
            std::string::npos);
  auto* label = gc->Game_Elements.FailLowCash.get();
  EXPECT_EQ(label->text, "500 Cash Added");
  EXPECT_EQ(label->color.g, 1.0f);
  EXPECT_EQ(label->color.r, 0.0f);
  EXPECT_EQ(Obj("/Canvas/Coins")->GetComponent<engine::ui::TextLabel>()->text,
            std::to_string(coins + 500) + "$");
}

TEST_F(ResultActions, PauseStopsTheClockAndResetWritesTheDefaults) {
  StartLevel(2);
  const float left = gc->LevelTime;
  gc->PauseGame();
  EXPECT_TRUE(engine::audio::ListenerPaused());
  Seconds(3);
  EXPECT_EQ(gc->LevelTime, left);
  gc->ResumeGame();
  // The extra 0.05 s puts the check safely past the second one-second tick and well before the
  // third, so exactly 2 is gone.
  Seconds(2.05f);
  EXPECT_EQ(gc->LevelTime, left - 2);

  // Values away from the defaults, so that the reset is visible both in memory and in the file.
  save().Coins = 1234;
  save().Level = 5;
  gc->ResetData();
  EXPECT_EQ(save().Coins, 0);
  EXPECT_EQ(save().Level, 1);
  const std::string file = engine::platform::ReadTextFile(SaveFile()).value_or("");
  EXPECT_NE(file.find("\"Level\": 1"), std::string::npos);
  EXPECT_NE(file.find("\"IsFirstTime\": true"), std::string::npos);
}

// A level that ended stays over in this scene load: a won one does not start again in place, a
// lost one stays lost; the next mission in the same load counts down and can be lost.
TEST_F(ResultActions, AfterALevelEndsTheNextOneInTheSameSceneLoadCountsDownAndAnEndedOneStaysOver) {
  auto& session = GameManager_Utility::Instance();
  StartLevel(2);
  while (session.Objectives > 0) gc->TaskComplete();
  Seconds(gc->GameWinDelay + 0.1f);
  ASSERT_TRUE(Active("/Canvas/LevelComplete"));
  // Hidden directly instead of through a button, so no result action reloads the scene and the
  // same controller meets the next StartLevel.
  Obj("/Canvas/LevelComplete")->SetActive(false);
  StartLevel(2);
  EXPECT_TRUE(log.Contains("Mission 2 is already done here"));
  EXPECT_FALSE(gc->level_running());

  StartLevel(3);  // the next mission, without a reload
  EXPECT_TRUE(gc->level_running());
  EXPECT_FALSE(gc->TimerPaused);
  const float start = gc->LevelTime;
  Seconds(2.05f);
  EXPECT_EQ(gc->LevelTime, start - 2) << "the countdown ticks";
  // Two seconds are already gone, so waiting the full starting time overshoots zero by about two
  // and the level is surely lost.
  Seconds(start);
  EXPECT_TRUE(session.IsLost());
  Seconds(gc->GameLooseDelay + 0.1f);
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));
  Obj("/Canvas/LevelFailed")->SetActive(false);
  const int left = session.Objectives;
  // StartLevel writes OnMission into the session again, yet the loss must survive it, with the
  // objective count untouched and the timer still stopped.
  StartLevel(3);
  EXPECT_TRUE(session.IsLost()) << "lost until a result action reloads the scene";
  EXPECT_TRUE(log.Contains("Mission 3 is lost"));
  EXPECT_EQ(session.Objectives, left);
  EXPECT_TRUE(gc->TimerPaused);
}

}  // namespace
