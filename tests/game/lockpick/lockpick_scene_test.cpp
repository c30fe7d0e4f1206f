// The minigame as the gameplay scene wires it: the mission controller's two fields reach the
// rig and the canvas, both start closed, and the rig's designer data is complete and sound.
#include <gtest/gtest.h>

#include "game/lockpick/lock.h"
#include "game/lockpick/lock_canvas_manager.h"
#include "game/lockpick/lock_manager.h"
#include "game/lockpick/pin.h"
#include "game/lockpick/player_input.h"
#include "game/mission/game_controller.h"
#include "tests/support/game_fixture.h"

namespace {

class LockpickInSablewick : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(1);
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }
};

TEST_F(LockpickInSablewick, ControllerFieldsReachAClosedAndCompleteMinigame) {
  GameController* gc = GameController::Instance.get();
  ASSERT_NE(gc, nullptr);
  ASSERT_TRUE(gc->LockPickManager);
  ASSERT_TRUE(gc->LockPick_Canvas);
  EXPECT_FALSE(gc->LockPickManager->active_self());
  EXPECT_FALSE(gc->LockPick_Canvas->active_self());

  auto* manager = gc->LockPickManager->GetComponent<LockManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->canvasManager.get(), gc->LockPick_Canvas->GetComponent<LockCanvasManager>());
  auto* input = gc->LockPickManager->GetComponent<PlayerInput>();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->gameManager.get(), manager);
  for (auto* list : {&manager->winnerTextList, &manager->timeupTextList, &manager->gameoverTextList})
    EXPECT_FALSE(list->empty());

  Lock* lock = manager->gameLock.get();
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(lock->ListsComplete());
  ASSERT_NE(lock->gamePin.get(), nullptr);
  const Pin& pin = *lock->gamePin;
  for (float s : lock->sweetSpotRangeValues) {
    EXPECT_GT(s, 0);
    EXPECT_LE(2 * s, pin.maxAngle - pin.minAngle);
  }
  EXPECT_LT(lock->proximityRanges[0], lock->proximityRanges[1]);
  EXPECT_LT(lock->proximityRanges[1], lock->proximityRanges[2]);
  // Far to near the limits go deeper; the fully open one is the deepest.
  for (int i = 0; i < 3; ++i) EXPECT_GT(lock->lockTurnAngleLimits[i], lock->lockTurnAngleLimits[i + 1]);

  auto* canvas = gc->LockPick_Canvas->GetComponent<LockCanvasManager>();
  for (auto* label : {&canvas->timeText, &canvas->countdownText, &canvas->endText, &canvas->skillText,
                      &canvas->pinsText, &canvas->lockLevelText})
    EXPECT_TRUE(*label);
  EXPECT_TRUE(canvas->howToPlayContainer);
  EXPECT_FALSE(canvas->buttonObjs.empty());
}

}  // namespace
