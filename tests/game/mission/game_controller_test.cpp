// The mission controller headless: start-up, objectives, countdown, win and loss.
#include "game/mission/game_controller.h"

#include <gtest/gtest.h>

#include "engine/platform/files.h"
#include "engine/ui/graphic.h"
#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/game_fixture.h"

namespace {

class MissionTest : public GameFixture {
 protected:
  // The first frame runs the controller's start-up, including the new-game bonus, so each test
  // begins after it. A failed ASSERT here keeps the test body from running with a null gc.
  void SetUp() override {
    Load("MissionTiny");
    Frames(1);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
  }
  std::string Text(const std::string& path) {
    auto* label = Obj(path)->GetComponent<engine::ui::TextLabel>();
    return label ? label->text : "<no label>";
  }
  // Accepts level `n` on the board and closes the computer.
  void StartLevel(int n) {
    // Level and state must be set before InIt, which builds the mission from them. Clearing incar
    // keeps a level started later in the same test from inheriting an earlier car entry.
    auto& s = GameManager_Utility::Instance();
    s.CurrentLevel = n;
    s.GameState = GamePhase::OnMission;
    s.incar = false;
    gc->InIt();
  }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
  GameController* gc = nullptr;
};

TEST_F(MissionTest, FreshInstallGrantsTheBonusShowsWelcomeAndSaves) {
  EXPECT_TRUE(Active("/Canvas/Welcome"));
  EXPECT_EQ(Text("/Canvas/Coins"), "5000$");
  // The raw file text is searched, not the record in memory, to prove that the bonus was written
  // to disk. The match includes the space after the colon, so a change in the JSON layout would
  // fail it.
  auto file = engine::platform::ReadTextFile(SaveFile());
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("\"Coins\": 5000"), std::string::npos);
  EXPECT_NE(file->find("\"IsFirstTime\": false"), std::string::npos);
  EXPECT_TRUE(log.Contains("New Game Creation Successful --> "));
  EXPECT_TRUE(session().Initialized);
}

TEST_F(MissionTest, ThreeObjectivesAndTwoAdditionalNeedFiveCompletions) {
  StartLevel(1);
  EXPECT_TRUE(Active("/Levels/L1"));
  EXPECT_EQ(session().Objectives, 5);
  EXPECT_TRUE(Active("/Levels/L1/FP1"));
  EXPECT_FALSE(Active("/Levels/L1/FP2"));
  EXPECT_EQ(Text("/Canvas/Hud/InstructionPanel/Text"), "Get in the car");
  const char* expected_after[] = {"Drive to the house", "Steal the goods"};
  // These two completions take the counter from 5 to 3 and bring up the second and third
  // instructions; the three further calls take it to 0.
  for (int i = 0; i < 2; ++i) {
    gc->TaskComplete();
    EXPECT_EQ(Text("/Canvas/Hud/InstructionPanel/Text"), expected_after[i]);
  }
  EXPECT_TRUE(Active("/Levels/L1/FP3"));
  gc->TaskComplete();  // 4th and 5th pass without a new instruction
  EXPECT_FALSE(Active("/Levels/L1/FP3"));
  EXPECT_EQ(gc->finish_count(), 3);
  gc->TaskComplete();
  EXPECT_EQ(session().Objectives, 1);
  EXPECT_FALSE(Active("/Canvas/LevelComplete"));
  gc->TaskComplete();
  EXPECT_EQ(session().Objectives, 0);
  // The two waits bracket the delay before the win panel: not there at 1.9 s, there at 2.1 s.
  Seconds(1.9f);
  EXPECT_FALSE(Active("/Canvas/LevelComplete"));
  Seconds(0.2f);
  EXPECT_TRUE(Active("/Canvas/LevelComplete"));  // SaveData.Level 1: the first mission credits no loot
  EXPECT_EQ(SaveData::Instance->Level, 2);
  // A completion with the counter already at 0 stays at 0 and checks again.
  gc->TaskComplete();
  EXPECT_EQ(session().Objectives, 0);
}

TEST_F(MissionTest, CountdownReadsOneNineteenAtOnceTurnsRedAndLosesOnTime) {
  StartLevel(2);
  EXPECT_TRUE(Active("/Canvas/Hud/Timer"));
  // The first second is counted off at once, so 79 seconds show before any time has passed.
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "01:19");
  // The extra half second puts each reading midway between two ticks: 79 - 63 = 16 here, and 15
  // one second later, which is where the red text and the warning sound begin.
  Seconds(63.5f);
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "00:16");
  EXPECT_FALSE(Active("/SFXController/CountDown"));
  Seconds(1);
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "00:15");
  EXPECT_EQ(Obj("/Canvas/Hud/Timer/Text")->GetComponent<engine::ui::TextLabel>()->color,
            (engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(Active("/SFXController/CountDown"));
  Seconds(15);
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "00:00");
  EXPECT_EQ(session().GameStatus, "Loose");
  EXPECT_FALSE(Active("/SFXController/CountDown"));
  EXPECT_FALSE(Active("/SFXController/Music"));
  EXPECT_EQ(Text("/Canvas/LevelFailed/Reason"), "Out of time or caught");
  // The loss is decided as the clock reaches zero, but its panel follows about a second later.
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));
  EXPECT_EQ(SaveData::Instance->Level, 1);  // a loss saves nothing
  EXPECT_EQ(session().GameState, GamePhase::OnMission);
}

TEST_F(MissionTest, CountdownStopsCountingOnceTheLastObjectiveIsDone) {
  StartLevel(2);
  Seconds(5);
  gc->TaskComplete();
  gc->TaskComplete();
  const std::string shown = Text("/Canvas/Hud/Timer/Text");
  // Five seconds would take five off a clock still running, and they also reach past the
  // two-second win delay.
  Seconds(5);
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), shown);
}

TEST_F(MissionTest, ObjectiveWithHaveTimeRestartsTheCountdownOnce) {
  StartLevel(3);
  Seconds(5);
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "00:24");
  gc->TaskComplete();
  EXPECT_TRUE(Active("/Canvas/Hud/Timer"));
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "00:29");
  Seconds(10);
  // The restarted clock goes from 29 to 19 in ten seconds. If the old countdown were still running
  // beside the new one, it would read 9.
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "00:19");  // one tick per second, not two
}

TEST_F(MissionTest, LossWhilePausedWaitsForTimeToRunAgain) {
  StartLevel(1);
  // At time scale 0 frames still run but the delay before the panel does not advance, so even ten
  // seconds bring nothing; once time runs again, the usual second or so is enough.
  engine.SetTimeScale(0);
  session().GameLoose(0);
  Seconds(10);
  EXPECT_FALSE(Active("/Canvas/LevelFailed"));
  engine.SetTimeScale(1);
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));
  EXPECT_EQ(Text("/Canvas/LevelFailed/Reason"), "The alarm went off");
}

TEST_F(MissionTest, SecondLossOnlyWarnsAndRunsOneEndSequence) {
  StartLevel(1);
  session().GameLoose(1);
  session().GameLoose(1);
  EXPECT_EQ(log.Count("Game loose being called multiple times !"), 1);
  // The one running task is the end sequence of the first loss; a second sequence would make it 2.
  EXPECT_EQ(engine.tasks().RunningCount(), 1);
}

TEST_F(MissionTest, WinAdvancesOnlyTheNewestLevelAndEmptyLootStaysOnMission) {
  struct Case {
    int saved_level, played, expect_level;
  };
  // With level 3 as the newest, winning level 3 moves the save on to 4, while replaying level 2
  // leaves it at 3.
  for (Case c : {Case{3, 3, 4}, Case{3, 2, 3}}) {
    SaveData::Instance->Level = c.saved_level;
    SaveLoad::SaveProgress();
    // Both cases share one scene, so loot, status and panel are cleared by hand. A panel left open
    // by the first case would let the second pass without showing anything.
    session().ItemList.clear();
    session().GameStatus.clear();
    Obj("/Canvas/LootNotComplete")->SetActive(false);
    StartLevel(c.played);
    while (session().Objectives > 0) gc->TaskComplete();
    Seconds(2.1f);
    EXPECT_TRUE(Active("/Canvas/LootNotComplete"));
    EXPECT_FALSE(Active("/Canvas/Hud/Info"));
    EXPECT_EQ(session().GameState, GamePhase::OnMission);
    EXPECT_EQ(SaveData::Instance->Level, c.expect_level);
    // A blank record replaces the one in memory before loading, so the level checked next can only
    // come from the file.
    SaveData::Instance = std::make_unique<SaveData>();
    SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance->Level, c.expect_level) << "saved";
  }
}

TEST_F(MissionTest, LossAfterTheWinShowsBothResults) {
  // A saved level above 1 matters here: the first mission ends on the LevelComplete panel, while
  // from level 2 on an empty loot list opens LootNotComplete.
  SaveData::Instance->Level = 2;
  StartLevel(2);
  gc->TaskComplete();
  gc->TaskComplete();
  session().GameLoose(0);  // an alarm touched after the last item
  Seconds(2.1f);
  EXPECT_TRUE(Active("/Canvas/LootNotComplete"));
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));
}

TEST_F(MissionTest, DesignerFaultsAreLoggedAndTheLevelGoesOn) {
  // The warning about objective 2 is logged as soon as the level starts, before that objective is
  // reached.
  StartLevel(2);
  EXPECT_TRUE(log.Contains("Please write insctruction for Level->2 Objective->2 in the inspector !",
                           engine::LogLevel::Warning));
  // Indexes outside the lists of reasons and players are answered with an error in the log, and
  // the calls return normally.
  gc->SetGameOverReason(7);
  EXPECT_TRUE(log.Contains("Game over reason for index 7 does not exist !", engine::LogLevel::Error));
  gc->SwitchPlayer(3, true);
  EXPECT_TRUE(log.Contains("Player at index-> 3 does not exist !", engine::LogLevel::Error));
}

}  // namespace
