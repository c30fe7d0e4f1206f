// The rules the player feels: which turn limit the pick's distance to the sweet spot gives,
// when the lock opens, the spring-back, the force break, the pick's travel and the keys.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/selectable.h"
#include "tests/game/lockpick/lock_fixture.h"

namespace {

// The tests set the angles of the lock and the pick directly, or drive them with keys, pad and
// on-screen button, and check what a pressure step or a frame does with them. A step first takes a
// turn limit from the pick's distance to the sweet spot, then turns the lock, forces it or opens
// it. The fixed spot of -10 to 10 is written after opening, since opening draws one of its own; a
// test that reopens the game or calls SetupLock loses it. The skill rules at the end need no
// scene.
class LockMechanics : public LockFixture {
 protected:
  void SetUp() override {
    LockFixture::SetUp();
    Open();
    Frames(1);
    // A known sweet spot instead of the drawn one.
    lock().currentSweetSpotMin = -10;
    lock().currentSweetSpotMax = 10;
  }
};

// One row describes a single RotateLock call: the state before it and what must hold after it.
// Exactly one of turns, opens and forcing is true in a row.
struct PressureCase {
  const char* name;
  float pinAngle;
  float lockAngle;
  // The limit left by earlier steps. It matters when the pick is beyond the bands, because the
  // step then keeps it instead of choosing a new one.
  float limitBefore;
  std::vector<float> limits;  // empty: the fixture's -25, -45, -65, -90
  float limitAfter;
  bool turns;  // the lock turned one step
  bool opens;
  bool forcing;
};

TEST_F(LockMechanics, PressureStepTable) {
  // Distances are measured from the nearer edge of the spot, and a band excludes its own outer
  // edge. A pick at 14.9 is 4.9 away and gets -65; at 15 it is exactly 5 away and falls to -45; at
  // -20 it is 10 away and gets -25. Opening depends on the lock standing at the open limit, not on
  // the pick being in the spot, so the rows with picks at 14 and 30 open as well.
  const std::vector<PressureCase> cases = {
      {"upper edge is inside", 10, 0, -20, {}, -90, true, false, false},
      {"lower edge is inside", -10, 0, -20, {}, -90, true, false, false},
      {"just inside the near band", 14.9f, 0, -20, {}, -65, true, false, false},
      {"distance equal to the near edge falls outward", 15, 0, -20, {}, -45, true, false, false},
      {"distance equal to the middle edge falls outward", -20, 0, -20, {}, -25, true, false, false},
      {"beyond the far edge keeps the default -20", 30, 0, -20, {}, -20, true, false, false},
      {"beyond the far edge keeps an earlier limit", -45, 0, -45, {}, -45, true, false, false},
      {"at a wrong limit the lock is forced", 30, -20, -20, {}, -20, false, false, true},
      {"past a wrong limit the lock is forced", 16, -50, -20, {}, -45, false, false, true},
      {"in the sweet spot at full turn it opens", 0, -90, -90, {}, -90, false, true, false},
      {"a band limit equal to the open limit opens too",
       14,
       -90,
       -20,
       {-25, -45, -90, -90},
       -90,
       false,
       true,
       false},
      {"a far pick keeps an earlier open limit, and that opens", 30, -90, -90, {}, -90, false, true, false},
  };
  for (const PressureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A row that opened the lock has ended the game, so this confirms that the restart at the
    // bottom of the loop worked.
    ASSERT_TRUE(manager().isRunning);
    if (!c.limits.empty()) lock().lockTurnAngleLimits = c.limits;
    pin().currentAngle = c.pinAngle;
    lock().currentAngle = c.lockAngle;
    lock().currentMaxAngle = c.limitBefore;
    lock().isForcing = false;
    lock().RotateLock();
    EXPECT_FLOAT_EQ(lock().currentMaxAngle, c.limitAfter);
    EXPECT_FLOAT_EQ(lock().currentAngle, c.turns ? c.lockAngle - 1 : c.lockAngle);
    EXPECT_EQ(lock().isSqueaking, c.turns);
    EXPECT_EQ(lock().isForcing, c.forcing);
    EXPECT_EQ(!manager().isRunning, c.opens);
    // Back to a running game with the fixture's lists for the next case.
    lock().lockTurnAngleLimits = {-25, -45, -65, -90};
    // Releasing clears the held pressure and its timer, so a forced row cannot break the pick
    // during a later row.
    lock().ReleasePressure();
    // Only a row that opened the lock comes here. The hand-back must finish before the game can be
    // opened again, and the new game draws its own spot, so the known one is written back.
    if (!manager().isRunning) {
      Seconds(1.2f);
      EXPECT_EQ(controller().calls, 1);
      controller().calls = 0;
      Open();
      Frames(1);
      lock().currentSweetSpotMin = -10;
      lock().currentSweetSpotMax = 10;
    }
  }
}

TEST_F(LockMechanics, HeldPressureTurnsByHalfAStepAFrameAndSpringsBackWhenReleased) {
  pin().SetPinAngle(0);
  Key("W", true);
  Frames(4);
  const float before = lock().currentAngle;
  Frames(2);
  // Two frames at -1 + 0.5 each make -1.
  EXPECT_FLOAT_EQ(lock().currentAngle, before - 1.0f);  // -1 a pressure step, +0.5 spring-back
  EXPECT_TRUE(lock().isSqueaking);
  Key("W", false);
  Frames(1);
  EXPECT_FALSE(lock().isSqueaking);
  // The lock was only a few degrees down. Twenty frames at half a degree could return ten, so the
  // exact zero shows that the spring-back stops there and does not swing past.
  Frames(20);
  EXPECT_FLOAT_EQ(lock().currentAngle, 0.0f);
  EXPECT_FLOAT_EQ(Obj("/Manager/Lock/Pivot")->transform.local_rotation.ToEuler().z, 0.0f);
}

TEST_F(LockMechanics, ForceBreakComesAtExactlyTheForceTime) {
  // forceTimes[easy] is 0.5 s: two 0.25 s frames of pressure against the limit.
  pin().SetPinAngle(40);
  // The pick at 40 is 30 degrees from the spot, beyond the bands, so the limit stays at its
  // default of -20 and the lock is placed right on it.
  lock().currentAngle = -20;
  lock().RotateLock();
  ASSERT_TRUE(lock().isForcing);
  engine.Step(0.25f);
  EXPECT_TRUE(lock().isForcing);
  EXPECT_FLOAT_EQ(pin().currentAngle, 40);
  // 0.25 is exact in binary, so the two frames add up to exactly 0.5 and the break must come at
  // equality, not only past it.
  engine.Step(0.25f);
  EXPECT_FALSE(lock().isForcing);
  EXPECT_FLOAT_EQ(lock().forceTime, 0);
  EXPECT_FLOAT_EQ(pin().currentAngle, 0);
  EXPECT_FALSE(pin().isLaunching);  // a force break keeps the pick and the count of picks
  EXPECT_EQ(manager().numberOfPins, 3);
}

TEST_F(LockMechanics, ReleasingThePressureResetsTheForceTimer) {
  pin().SetPinAngle(40);
  lock().currentAngle = -20;
  lock().RotateLock();
  engine.Step(0.25f);
  // Without the reset, the second quarter second would bring the timer to 0.5 and put the pick
  // back to 0.
  manager().ReleasePressure();
  engine.Step(0.25f);
  EXPECT_FLOAT_EQ(lock().forceTime, 0);
  EXPECT_FLOAT_EQ(pin().currentAngle, 40);
}

struct PinCase {
  const char* name;
  float start;
  bool clockwise;
  float after;
};

TEST_F(LockMechanics, PickTravelTable) {
  // The stop is tested before the step and the step is not shortened. From 89.95 the pick may
  // still move and lands on 90.05; from 90 or beyond it stays, though it can turn back.
  const std::vector<PinCase> cases = {
      {"clockwise step", 0, true, 0.1f},
      {"anticlockwise step", 0, false, -0.1f},
      {"passes maxAngle by less than a step", 89.95f, true, 90.05f},
      {"then stops that way", 90.05f, true, 90.05f},
      {"but still turns back", 90.05f, false, 89.95f},
      {"passes minAngle by less than a step", -89.95f, false, -90.05f},
      {"exactly at maxAngle stops", 90, true, 90},
  };
  for (const PinCase& c : cases) {
    SCOPED_TRACE(c.name);
    pin().currentAngle = c.start;
    pin().RotatePin(c.clockwise);
    EXPECT_NEAR(pin().currentAngle, c.after, 1e-4);
  }
}

TEST_F(LockMechanics, KeysSwingThePickAndAWinsOverD) {
  pin().SetPinAngle(0);
  Key("D", true);
  Frames(3);
  EXPECT_NEAR(pin().currentAngle, 0.3f, 1e-5);
  // D is still down. Two frames of A take the pick from 0.3 to 0.1; if the keys cancelled out it
  // would stay at 0.3.
  Key("A", true);
  Frames(2);
  EXPECT_NEAR(pin().currentAngle, 0.1f, 1e-5);
  Key("W", true);  // pressure: the pick holds still
  Frames(2);
  EXPECT_NEAR(pin().currentAngle, 0.1f, 1e-5);
  Key("W", false);
  Key("A", false);
  Key("D", false);
  Frames(1);
  engine::input::GetInput().SetVirtualKey("D", true);  // an on-screen key
  Frames(1);
  EXPECT_NEAR(pin().currentAngle, 0.2f, 1e-5);
  engine::input::GetInput().SetVirtualKey("D", false);
}

TEST_F(LockMechanics, GamepadAndOnScreenKeysDriveTheSameActions) {
  engine::input::Input& in = engine::input::GetInput();
  struct Case {
    const char* name;
    // Presses or releases the control. Being a plain function pointer, it lets keys and analogue
    // axes share one table, and the release must bring an axis back to rest or it would leak into
    // the next row.
    void (*press)(engine::input::Input&, bool);
    float pinChange;  // over 3 frames
    bool pressure;
  };
  const std::vector<Case> cases = {
      {"pad left", [](engine::input::Input& i, bool d) { i.InjectKey("PadLeft", d); }, -0.3f, false},
      {"pad right", [](engine::input::Input& i, bool d) { i.InjectKey("PadRight", d); }, 0.3f, false},
      {"left stick",
       [](engine::input::Input& i, bool d) {
         i.InjectGamepadAxis(engine::input::GamepadAxis::LeftX, d ? -1.0f : 0.0f);
       },
       -0.3f, false},
      {"pad A", [](engine::input::Input& i, bool d) { i.InjectKey("PadA", d); }, 0, true},
      {"right trigger",
       [](engine::input::Input& i, bool d) {
         i.InjectGamepadAxis(engine::input::GamepadAxis::RightTrigger, d ? 1.0f : 0.0f);
       },
       0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pin().SetPinAngle(0);
    // Starting from zero makes a negative angle after the three frames proof that pressure reached
    // the lock.
    lock().currentAngle = 0;
    c.press(in, true);
    Frames(3);
    EXPECT_NEAR(pin().currentAngle, c.pinChange, 1e-5);
    EXPECT_EQ(input().isForcing, c.pressure);
    EXPECT_EQ(lock().currentAngle < 0, c.pressure);
    c.press(in, false);
    Frames(1);
    EXPECT_FALSE(input().isForcing);
  }
  // The on-screen D key holds the virtual key while its button is pressed.
  Obj("/Canvas")->SetActive(true);
  auto* button = Obj("/Canvas/RightKey")->GetComponent<engine::ui::Selectable>();
  pin().SetPinAngle(0);
  button->PointerDown({});
  Frames(3);
  button->PointerUp({}, true);
  Frames(1);
  // Read one frame after the button goes up, when the release has taken effect; from here on the
  // angle must not change.
  const float released_at = pin().currentAngle;
  EXPECT_GE(released_at, 0.2f - 1e-5f);  // two or three frames, by which updates first
  Frames(3);
  EXPECT_FLOAT_EQ(pin().currentAngle, released_at);
  EXPECT_FALSE(in.Held("D"));
}

TEST_F(LockMechanics, SweetSpotIsDrawnInsideTheTravelAndFollowsTheSeed) {
  for (int d = 0; d < 3; ++d) {
    SCOPED_TRACE(d);
    const float s = lock().sweetSpotRangeValues[d];
    for (uint32_t seed = 0; seed < 50; ++seed) {
      SharedRandom::Seed(seed);
      // Parked away from zero, so the check below shows that SetupLock itself returns the pick to
      // rest.
      pin().SetPinAngle(33);
      lock().SetupLock(static_cast<Difficulty>(d));
      EXPECT_FLOAT_EQ(pin().currentAngle, 0);
      EXPECT_NEAR(lock().currentSweetSpotMax - lock().currentSweetSpotMin, 2 * s, 1e-4);
      // The whole spot must fit, not just its centre: with a half width of 10 the centre can only
      // lie between -80 and 80.
      EXPECT_GE(lock().currentSweetSpotMin, -90.0f);
      EXPECT_LE(lock().currentSweetSpotMax, 90.0f);
    }
  }
  SharedRandom::Seed(77);
  lock().SetupLock(Difficulty::hard);
  const float first = lock().currentSweetSpotMin;
  SharedRandom::Seed(77);
  lock().SetupLock(Difficulty::hard);
  EXPECT_EQ(lock().currentSweetSpotMin, first);
}

TEST_F(LockMechanics, SweetSpotWiderThanTheTravelIsCentredAtZero) {
  // A half width of 100 makes a spot 200 degrees wide, while the travel from -90 to 90 is only
  // 180. No draw could fit it, so it is centred and a warning is logged.
  lock().sweetSpotRangeValues = {100, 5, 2};
  lock().SetupLock(Difficulty::easy);
  EXPECT_FLOAT_EQ(lock().currentSweetSpotMin, -100);
  EXPECT_FLOAT_EQ(lock().currentSweetSpotMax, 100);
  EXPECT_TRUE(log.Contains("leaves no room inside the pick's travel", engine::LogLevel::Warning));
}

TEST_F(LockMechanics, ShortListsLeaveTheLockUnopenableWithOneError) {
  struct Case {
    const char* name;
    void (*shorten)(Lock&);
  };
  const std::vector<Case> cases = {
      {"proximityRanges", [](Lock& l) { l.proximityRanges.pop_back(); }},
      {"lockTurnAngleLimits", [](Lock& l) { l.lockTurnAngleLimits.pop_back(); }},
      {"sweetSpotRangeValues", [](Lock& l) { l.sweetSpotRangeValues.pop_back(); }},
      {"forceTimes", [](Lock& l) { l.forceTimes.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lock& l = lock();
    // Copies, because the row shortens the live lists. They are put back at the end so that the
    // next row has only its own list short.
    const std::vector<float> ranges = l.proximityRanges, limits = l.lockTurnAngleLimits,
                             widths = l.sweetSpotRangeValues, times = l.forceTimes;
    c.shorten(lock());
    log.Clear();
    lock().SetupLock(Difficulty::easy);
    pin().SetPinAngle(0);
    // The lock already stands at the full turn, so ten frames of pressure would have their chance
    // to open it if the short list were not noticed.
    lock().currentAngle = -90;
    Key("W", true);
    Frames(10);
    Key("W", false);
    Frames(1);
    EXPECT_TRUE(manager().isRunning);
    // The log was cleared before SetupLock, so one line has to cover both the setup and the ten
    // held frames.
    EXPECT_EQ(log.Count("this lock cannot be opened"), 1);
    lock().proximityRanges = ranges;
    lock().lockTurnAngleLimits = limits;
    lock().sweetSpotRangeValues = widths;
    lock().forceTimes = times;
  }
}

TEST_F(LockMechanics, LaunchedPickFliesOffAndResetReturnsIt) {
  Frames(1);
  const engine::Vec3 start = pin().transform().position();
  manager().BreakPin();
  EXPECT_TRUE(pin().isLaunching);
  Frames(20);
  const engine::Vec3 flying = pin().transform().position();
  EXPECT_GT((flying - start).Length(), 0.05f);
  // Longer than the three-second countdown, at whose end the new pick is readied in the old one's
  // place.
  Seconds(3.2f);
  EXPECT_FALSE(pin().isLaunching);
  EXPECT_LT((pin().transform().position() - start).Length(), 1e-4f);
}

TEST(PlayerDataRules, SkillGradesAndExperienceCap) {
  PlayerData data;
  struct Case {
    int experience;
    SkillLevel level;
  };
  // The values sit on both sides of the grade borders: 49 and 74 still belong to the lower grade,
  // 50 and 75 begin the next.
  for (Case c :
       {Case{0, SkillLevel::Amateur}, Case{49, SkillLevel::Amateur}, Case{50, SkillLevel::Proffessional},
        Case{74, SkillLevel::Proffessional}, Case{75, SkillLevel::Master}, Case{100, SkillLevel::Master}}) {
    data.totalExperience = c.experience;
    EXPECT_EQ(data.GetPlayerSkillLevel(), c.level) << c.experience;
    // Asking for the grade also stores it in the field, so the two must agree.
    EXPECT_EQ(data.skillLevel, c.level);
  }
  data.totalExperience = 95;
  data.IncreaseExperience(10);
  EXPECT_EQ(data.GetExperience(), 100);
  // Adding this to 100 would overflow an int, which is undefined in C++, so the cap has to hold
  // without forming that sum.
  data.IncreaseExperience(std::numeric_limits<int>::max());
  EXPECT_EQ(data.GetExperience(), 100);
  data.ResetExperience();
  EXPECT_EQ(data.GetExperience(), 0);
}

}  // namespace
