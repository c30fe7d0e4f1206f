// The lock can be felt: the squeak clip and level follow the pressure, each band the pick
// reaches further open ticks once, the pick and the lock shake only as the held force nears
// the break, and the pad rumbles with it. The rules themselves stay the lock's.
#include "game/lockpick/lock_feel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/input/input_module.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_manager.h"
#include "game/lockpick/pin.h"
#include "game/mission/game_controller.h"
#include "tests/support/game_fixture.h"

namespace {

TEST(LockFeelMath, PressureSqueakAndShake) {
  EXPECT_FLOAT_EQ(lockfeel::Pressure(0, -90), 0);
  EXPECT_FLOAT_EQ(lockfeel::Pressure(-45, -90), 0.5f);
  EXPECT_FLOAT_EQ(lockfeel::Pressure(-120, -90), 1);
  EXPECT_FLOAT_EQ(lockfeel::Pressure(-10, 0), 0);
  struct {
    float pressure;
    int want;
  } squeaks[] = {{0, 0}, {0.34f, 1}, {0.99f, 2}, {1, 2}, {-1, 0}, {std::nanf(""), 0}};
  for (const auto& c : squeaks) EXPECT_EQ(lockfeel::SqueakIndex(c.pressure, 3), c.want) << c.pressure;
  EXPECT_EQ(lockfeel::SqueakIndex(0.5f, 0), -1);
  EXPECT_FLOAT_EQ(lockfeel::ShakeAmount(0.5f, 1.5f, 0.5f), 0);  // a third of the way: still
  EXPECT_FLOAT_EQ(lockfeel::ShakeAmount(1.125f, 1.5f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(lockfeel::ShakeAmount(2, 1.5f, 0.5f), 1);
  EXPECT_FLOAT_EQ(lockfeel::ShakeAmount(1, 0, 0.5f), 0);
}

class LockFeelScene : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
    GameController* gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    gc->DisableFps();
    manager = gc->LockPickManager->GetComponent<LockManager>();
    manager->SetRandomSeed(2026);  // the easy sweet spot at -53.2 .. -41.2 degrees
    manager->OpenAt(Obj("/Player"));
    Frames(2);
    lock = Obj("/LockPickManager/Lock")->GetComponent<Lock>();
    pin = Obj("/LockPickManager/Lock/Pin")->GetComponent<Pin>();
    feel = Obj("/LockPickManager/Feel")->GetComponent<LockFeel>();
    ASSERT_TRUE(lock && pin && feel);
  }
  void TearDown() override {
    engine::input::GetInput().InjectKey("W", false);
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  LockManager* manager = nullptr;
  Lock* lock = nullptr;
  Pin* pin = nullptr;
  LockFeel* feel = nullptr;
};

TEST_F(LockFeelScene, BandsTickTheSqueakRisesAndTheForceShakesBeforeTheBreak) {
  engine::input::Input& in = engine::input::GetInput();
  // About 80 degrees short of the sweet spot: the far band (limit -15), where every press starts.
  pin->SetPinAngle(40);
  in.InjectKey("W", true);
  Frames(10);
  EXPECT_EQ(feel->ticks(), 0);
  EXPECT_EQ(lock->audioSource->clip, "squeak");
  // The lock nets half a degree a frame; at the limit by frame 30, then held: no shake in the
  // first half of the force time.
  Frames(50);
  ASSERT_TRUE(lock->isForcing);
  EXPECT_FLOAT_EQ(feel->shake(), 0);
  in.InjectKey("W", false);
  Frames(60);

  // Nearer: the near band (limit -65) is one step up, one tick; past two thirds of the turn
  // the squeak is the highest and louder.
  pin->SetPinAngle(-37);
  in.InjectKey("W", true);
  Frames(125);
  EXPECT_EQ(feel->ticks(), 1);
  EXPECT_EQ(lock->audioSource->clip, "squeak_3");
  EXPECT_GT(lock->audioSource->volume, 0.8f);
  // Past half the easy force time (1.5 s) the lock shakes and the pad rumbles, growing.
  Frames(55);
  ASSERT_TRUE(lock->isForcing);
  const float early = feel->shake();
  EXPECT_GT(early, 0);
  EXPECT_GT(in.last_rumble_low(), 0);
  Frames(20);
  EXPECT_GT(feel->shake(), early);
  // The break puts the pick back at rest, and the shake is over.
  Frames(30);
  in.InjectKey("W", false);
  EXPECT_FLOAT_EQ(pin->currentAngle, 0);
  EXPECT_FLOAT_EQ(feel->shake(), 0);
}

}  // namespace
