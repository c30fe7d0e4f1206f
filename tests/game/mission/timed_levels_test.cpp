// Every timed level of the shipped scene keeps its running countdown on screen.
#include <gtest/gtest.h>

#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"
#include "tests/support/game_fixture.h"

namespace {

// Starts each time-based level on the shipped scene and completes its objectives one by one,
// checking after each that the GameTimer invoke is pending and the timer panel is visible. The
// levels share one controller and session, so each pass resets the status first and cancels the
// invokes last.
class TimedLevels : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }
};

TEST_F(TimedLevels, TheClockStaysShownWhileItRuns) {
  GameController* gc = GameController::Instance.get();
  ASSERT_NE(gc, nullptr);
  auto& session = GameManager_Utility::Instance();
  int timed = 0;
  for (int n = 1; n <= static_cast<int>(gc->Levels.size()); ++n) {
    if (!gc->Levels[n - 1].isTimeBased) continue;
    ++timed;
    SCOPED_TRACE("level " + std::to_string(n));
    session.GameStatus.clear();
    session.CurrentLevel = n;
    session.GameState = GamePhase::OnMission;
    gc->InIt();
    const int records = static_cast<int>(gc->Levels[n - 1].Objectives.size());
    // Stops one short of the record count so these steps leave the last one undone: 3 records give
    // two checks, a single record none.
    for (int done = 0; done < records - 1; ++done) {
      gc->TaskComplete();
      Frames(2);
      EXPECT_TRUE(gc->IsInvoking("GameTimer"));
      EXPECT_TRUE(Active("/UI/Messages/Timer")) << "after objective " << done + 1;
    }
    gc->CancelInvoke();
    session.GameState = GamePhase::Idle;
  }
  // Guards against a pass in which the loop skipped every level.
  EXPECT_GE(timed, 4);
}

}  // namespace
