// The session state against a running mission controller: objective counting, the loss guard,
// the timer switches reaching the registered controller, and what outlives a scene load.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/ui/graphic.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"
#include "tests/support/game_fixture.h"

namespace {

// Each test starts in the MissionTiny scene with gc set to the controller that scene registered.
// The pointer is borrowed: once a test destroys the controller or loads another scene,
// GameController::Instance has to be read again instead.
class SessionTest : public GameFixture {
 protected:
  void SetUp() override {
    Load("MissionTiny");
    Frames(1);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
  }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
  // The session fields are written before InIt, so the controller starts with level n already
  // current, the phase on mission and the player out of the car.
  void StartLevel(int n) {
    session().CurrentLevel = n;
    session().GameState = GamePhase::OnMission;
    session().incar = false;
    gc->InIt();
  }
  // A missing label gives "<no label>", which fails as a readable text mismatch. The object at the
  // path must exist, as Obj's result is used unchecked.
  std::string Text(const std::string& path) {
    auto* label = Obj(path)->GetComponent<engine::ui::TextLabel>();
    return label ? label->text : "<no label>";
  }
  GameController* gc = nullptr;
};

std::vector<int> Ids(const std::vector<PickedItem>& items) {
  std::vector<int> ids;
  for (const PickedItem& i : items) ids.push_back(i.ID);
  return ids;
}

// The tuple holds copies, so later changes to the session leave an earlier snapshot as it was. A
// field not listed here is not compared.
auto Snapshot(const GameManager_Utility& s) {
  return std::make_tuple(s.GameState, s.fromlevel, s.incar, s.Initialized, s.CurrentLevel, s.CurrentPlayer,
                         s.GameStatus, s.Objectives, s.SessionStatus, Ids(s.ItemList), Ids(s.TempItemList),
                         s.CanSteal);
}

TEST_F(SessionTest, TaskCompleteNeverGoesBelowZeroAndAlwaysHasTheControllerCheck) {
  struct Case {
    int before, after;
  };
  // The cases are an ordinary step (3 to 2), the last objective (1 to 0) and a call with nothing
  // left, which stays at 0. The log is cleared in each round so the message must come from that
  // round's call.
  for (Case c : {Case{3, 2}, Case{1, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.before);
    session().Objectives = c.before;
    log.Clear();
    session().TaskComplete();
    EXPECT_EQ(session().Objectives, c.after);
    EXPECT_EQ(gc->ObjectivesLeft(), c.after);
    // The check ran: with no level started it has nothing to end.
    EXPECT_TRUE(log.Contains("OnLevelCheck: no level is running"));
  }
}

TEST_F(SessionTest, SecondLossOnlyWarnsAndKeepsTheFirstReason) {
  StartLevel(1);
  session().GameLoose(0);
  session().GameLoose(1);
  EXPECT_EQ(session().GameStatus, "Loose");
  EXPECT_EQ(log.Count("Game loose being called multiple times !"), 1);
  EXPECT_TRUE(log.Contains("Game loose being called multiple times !", engine::LogLevel::Warning));
  EXPECT_EQ(Text("/Canvas/LevelFailed/Reason"), "The alarm went off");
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));
}

TEST_F(SessionTest, UpdateInventoryChangesNothing) {
  StartLevel(2);
  // Both lists and both flags are filled before the snapshot, so a call that emptied or reset them
  // would show up as a difference.
  session().ItemList.push_back({4});
  session().TempItemList.push_back({21});
  session().CanSteal = true;
  session().fromlevel = true;
  const auto before = Snapshot(session());
  const SaveData saved = *SaveData::Instance;
  session().UpdateInventory();
  EXPECT_EQ(Snapshot(session()), before);
  EXPECT_EQ(*SaveData::Instance, saved);
}

TEST_F(SessionTest, TimerSwitchesReachTheRunningControllerOnly) {
  StartLevel(2);
  ASSERT_EQ(Text("/Canvas/Hud/Timer/Text"), "01:19");
  // The controller registered itself on start; no tag lookup is involved.
  Obj("/GameController")->tag = "";
  session().PauseTimer();
  EXPECT_TRUE(gc->TimerPaused);
  // 3.5 seconds pass while paused and the clock stays at 01:19; 3 seconds after resuming it reads
  // 01:16, so the paused time is not caught up.
  Seconds(3.5f);
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "01:19");
  session().ResumeTimer();
  EXPECT_FALSE(gc->TimerPaused);
  Seconds(3);
  EXPECT_EQ(Text("/Canvas/Hud/Timer/Text"), "01:16");

  // Once the controller is gone the switches warn and reach nothing.
  engine::Destroy(Obj("/GameController"));
  Frames(1);
  log.Clear();
  session().PauseTimer();
  session().ResumeTimer();
  session().SwitchPlayer(0, true);
  EXPECT_EQ(log.Count("no mission controller is running"), 3);
  // These two calls come after the warning count, so they are not part of the three. A loss is
  // still recorded in the session with no controller to show it.
  session().TaskComplete();
  session().GameLoose(1);
  EXPECT_EQ(session().GameStatus, "Loose");
}

TEST_F(SessionTest, PickedItemsOutliveALossAndASceneReload) {
  StartLevel(2);
  session().ItemList.push_back({7});
  session().TempItemList.push_back({7});
  session().GameLoose(1);
  Seconds(1.1f);
  ASSERT_TRUE(Active("/Canvas/LevelFailed"));
  Load("MissionTiny");  // retry
  Frames(1);
  EXPECT_EQ(Ids(session().ItemList), std::vector<int>{7});
  EXPECT_EQ(Ids(session().TempItemList), std::vector<int>{7});
  EXPECT_EQ(session().GameStatus, "");  // the new scene clears the loss
  EXPECT_EQ(session().GameState, GamePhase::OnMission);
  ASSERT_NE(GameController::Instance.get(), nullptr);
  // The new scene's controller is the one the session reports to.
  EXPECT_EQ(session().mission(), static_cast<MissionEvents*>(GameController::Instance.get()));
}

}  // namespace
