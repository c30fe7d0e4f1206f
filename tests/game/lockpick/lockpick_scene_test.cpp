// The minigame as the gameplay scene wires it: the mission controller's two fields reach the
// rig and the canvas, both start closed, and the rig's designer data is complete and sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The shipped bands give a gradient to follow: wherever the sweet spot lies, moving the pick
// toward it never makes the lock turn less, every band is met on the way in from the far end of
// the travel, and no stretch of the pick's travel longer than 100
// degrees turns the lock the same. A pick anywhere in its travel is inside the far band, so the
// turn never depends on where the pick was before.
TEST_F(LockpickInSablewick, TheTurnGrowsAsThePickNearsTheSweetSpot) {
  auto* manager = GameController::Instance->LockPickManager->GetComponent<LockManager>();
  Lock& lock = *manager->gameLock;
  Pin& pin = *lock.gamePin;
  const float open = lock.lockTurnAngleLimits[3];
  EXPECT_GE(lock.proximityRanges[2], pin.maxAngle - pin.minAngle);
  for (size_t d = 0; d < lock.sweetSpotRangeValues.size(); ++d) {
    const float s = lock.sweetSpotRangeValues[d];
    for (float centre = pin.minAngle + s; centre <= pin.maxAngle - s; centre += 7) {
      SCOPED_TRACE("difficulty " + std::to_string(d) + ", sweet spot at " + std::to_string(centre));
      lock.currentSweetSpotMin = centre - s;
      lock.currentSweetSpotMax = centre + s;
      // The limit at each pick angle, across the whole travel in half-degree steps.
      std::vector<float> limits;
      for (float a = pin.minAngle; a <= pin.maxAngle; a += 0.5f) {
        pin.currentAngle = a;
        lock.currentAngle = 0;  // turns rather than opens, even in the sweet spot
        lock.currentMaxAngle = 0;
        lock.RotateLock();
        limits.push_back(lock.currentMaxAngle);
        ASSERT_NE(lock.currentMaxAngle, 0.0f) << "no band at " << a;
      }
      lock.ReleasePressure();
      const size_t inside = static_cast<size_t>((centre - pin.minAngle) / 0.5f);
      ASSERT_FLOAT_EQ(limits[inside], open);
      // From either end toward the sweet spot the limit only deepens (angles turn negative).
      for (size_t i = 1; i <= inside; ++i) ASSERT_LE(limits[i], limits[i - 1]) << i;
      for (size_t i = inside; i + 1 < limits.size(); ++i) ASSERT_LE(limits[i], limits[i + 1]) << i;
      // The longer way in passes every band, then opens.
      const bool left_longer = centre > (pin.minAngle + pin.maxAngle) / 2;
      std::vector<float> seen;
      for (size_t i = left_longer ? 0 : limits.size() - 1; i != inside; left_longer ? ++i : --i)
        if (seen.empty() || seen.back() != limits[i]) seen.push_back(limits[i]);
      EXPECT_EQ(seen, lock.lockTurnAngleLimits);
      size_t run = 1, longest = 1;
      for (size_t i = 1; i < limits.size(); ++i)
        longest = std::max(longest, run = limits[i] == limits[i - 1] ? run + 1 : 1);
      EXPECT_LE(longest * 0.5f, 100.0f);
    }
  }
}

}  // namespace
