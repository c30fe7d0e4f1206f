// The stealth layer reads the rules without changing them: the warning bar's value against
// the distance to a volume's bounds, the fade and off-screen helpers, and the loss that names
// what fired, played on the shipped scene for each of the three causes.
#include "game/mission/hud/stealth_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/physics/first_person_controller.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"
#include "game/menus/pc_settings.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"
#include "game/state/progress.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::Quat;
using engine::Vec3;

TEST(StealthMath, WarningFillsFromTheRangeToTheBounds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float distance, range, want;
  } cases[] = {
      {0, 3, 1},        // at the edge of the volume
      {-1, 3, 1},       // inside (callers report 0; negative must not overflow the bar)
      {1.5f, 3, 0.5f},  // halfway
      {3, 3, 0},        // at the range
      {7, 3, 0},        // outside
      {1e9f, 3, 0},     // no volume
      {0.5f, 0, 0},     // no range: only inside warns
      {nan, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " of " + std::to_string(c.range));
    EXPECT_NEAR(stealth::WarningLevel(c.distance, c.range), c.want, 1e-5f);
  }
}

TEST(StealthMath, DistanceToATurnedBoxIsToItsBounds) {
  const Quat turned = Quat::Euler({0, 90, 0});  // a 4 x 1 box lying along z once turned
  const Vec3 half{2, 1, 0.5f};
  EXPECT_FLOAT_EQ(stealth::DistanceToBox({0, 0, 1.9f}, {}, turned, half), 0);     // inside
  EXPECT_NEAR(stealth::DistanceToBox({0, 0, 3}, {}, turned, half), 1, 1e-5f);     // past the end
  EXPECT_NEAR(stealth::DistanceToBox({1.5f, 0, 0}, {}, turned, half), 1, 1e-5f);  // beside
  EXPECT_NEAR(stealth::DistanceToBox({3.5f, 0, 2}, {}, turned, half), 3, 1e-5f);
}

TEST(StealthMath, PatchFadeAndOffScreenSides) {
  EXPECT_FLOAT_EQ(stealth::PatchFade(1, 3, 16, 0.25f), 1);
  EXPECT_NEAR(stealth::PatchFade(9.5f, 3, 16, 0.25f), 0.625f, 1e-5f);
  EXPECT_FLOAT_EQ(stealth::PatchFade(40, 3, 16, 0.25f), 0.25f);
  EXPECT_EQ(stealth::OffScreenSide(10, 35), 0);
  EXPECT_EQ(stealth::OffScreenSide(-80, 35), -1);
  EXPECT_EQ(stealth::OffScreenSide(170, 35), 1);
  EXPECT_EQ(stealth::OffScreenSide(std::nanf(""), 35), 0);
}

class StealthScene : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
  }
  void TearDown() override {
    engine::platform::ResetPreferences();
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }

  GameController& StartLevel(int n) {
    GameController* gc = GameController::Instance.get();
    EXPECT_NE(gc, nullptr);
    auto& session = GameManager_Utility::Instance();
    session.CurrentLevel = n;
    session.GameState = GamePhase::OnMission;
    gc->InIt();
    Frames(2);
    return *gc;
  }
  void PlacePlayer(Vec3 feet) {
    GameController* gc = GameController::Instance.get();
    auto* fps = gc->FPS_Player->GetComponent<engine::physics::FirstPersonController>();
    ASSERT_NE(fps, nullptr);
    fps->Teleport(feet, Quat::Euler({0, 180, 0}));
  }
};

TEST_F(StealthScene, WarningFollowsTheDistanceToAResidentsZone) {
  StartLevel(4);
  StealthWatch* watch = StealthWatch::Instance.get();
  ASSERT_NE(watch, nullptr);
  engine::SceneObject* resident = Obj("/Levels/L4/Resident2");
  ASSERT_NE(resident, nullptr);
  const Vec3 at = resident->transform.position();
  // The zone is 2.2 m wide: 1.1 m from the centre to its edge, then 1.5 m outside of it.
  PlacePlayer(at + Vec3{0, 0, 2.6f});
  Frames(3);
  EXPECT_NEAR(watch->resident_distance(), 1.5f, 0.05f);
  EXPECT_NEAR(watch->warning(), 0.5f, 0.02f);
  EXPECT_TRUE(Active("/UI/Hud/Stealth/Warning"));
  auto* fill = Obj("/UI/Hud/Stealth/Warning/Fill")->GetComponent<engine::ui::Image>();
  EXPECT_NEAR(fill->fill_amount, 0.5f, 0.02f);
  // The nearest resident (the level's second: turning pages) is heard and captioned.
  EXPECT_TRUE(Active("/UI/Hud/Stealth/Caption"));
  EXPECT_EQ(Obj("/UI/Hud/Stealth/Caption/Text")->GetComponent<engine::ui::TextLabel>()->text,
            "[Pages turn nearby]");
  auto* voice = Obj("/Levels/L4/Resident2/Voice")->GetComponent<engine::audio::AudioSource>();
  EXPECT_EQ(voice->clip, "resident_pages");
  EXPECT_GT(voice->volume, 0.4f);
  PcSettings::SetCaptions(false);
  Frames(2);
  EXPECT_FALSE(Active("/UI/Hud/Stealth/Caption"));
  PcSettings::SetCaptions(true);

  PlacePlayer(at + Vec3{0, 0, -5.0f});  // 3.9 m from its edge, the other resident farther
  Frames(3);
  EXPECT_FLOAT_EQ(watch->warning(), 0);
  EXPECT_FALSE(Active("/UI/Hud/Stealth/Warning"));
  EXPECT_FALSE(GameManager_Utility::Instance().IsLost());
}

TEST_F(StealthScene, GassedResidentsKeepTheirZonesButCatchNoOne) {
  GameController& gc = StartLevel(4);
  gc.DelightPerson();
  StealthWatch* watch = StealthWatch::Instance.get();
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(watch->gassed());
  EXPECT_TRUE(Active("/Levels/L4/Resident2/CatchZone"));
  engine::SceneObject* resident = Obj("/Levels/L4/Resident2");
  PlacePlayer(resident->transform.position() + Vec3{0, 0, 2.6f});
  Frames(3);
  // Asleep: nothing to warn of.
  EXPECT_FLOAT_EQ(watch->warning(), 0);
  EXPECT_FALSE(Active("/UI/Hud/Stealth/Warning"));
  EXPECT_EQ(Obj("/Levels/L4/Resident2/Voice")->GetComponent<engine::audio::AudioSource>()->clip,
            "resident_snore");
  EXPECT_EQ(Obj("/UI/Hud/Stealth/Caption/Text")->GetComponent<engine::ui::TextLabel>()->text,
            "[Snoring nearby]");
  // Standing in the middle of a sleeper's zone.
  PlacePlayer(resident->transform.position() + Vec3{0, 0, 0.6f});
  Frames(3);
  EXPECT_FALSE(GameManager_Utility::Instance().IsLost());
  EXPECT_EQ(watch->cause(), LossCause::None);
}

TEST_F(StealthScene, ALossNamesWhatFired) {
  struct Case {
    const char* name;
    int level;
    std::function<void(GameController&)> fire;
    const char* want;
    const char* reason;
  } cases[] = {
      {"resident", 4, [](GameController& gc) { gc.GetCaughtByPerson(); }, "Seen by a resident",
       "The job is off."},
      {"alarm", 3, [](GameController& gc) { gc.CheckQuiteShoes(); }, "Heard your footsteps on the alarm mat",
       "Your footsteps set off the alarm."},
      {"clock", 3,
       [](GameController& gc) {
         gc.LevelTime = 1;
         gc.GameTimer();
         gc.GameTimer();
       },
       "Out of time", "The job is off."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager_Utility::Instance().Reset();
    Load("Sablewick");
    Frames(2);
    Progress::EnsureLoaded().FootSoundMute = false;
    GameController& gc = StartLevel(c.level);
    c.fire(gc);
    // A second contact after the loss changes nothing; nor does an objective counted during
    // the loss's delay (a gassing finishing, an item taken), whose check passes index 0.
    gc.GetCaughtByPerson();
    gc.TaskComplete();
    EXPECT_TRUE(GameManager_Utility::Instance().IsLost());
    Seconds(gc.GameLooseDelay + 0.5f);
    EXPECT_TRUE(Active("/UI/LevelFailed"));
    auto* cause = Obj("/UI/LevelFailed/Box/Cause")->GetComponent<engine::ui::TextLabel>();
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->text, c.want);
    // The reason line beside it speaks only of what fired: of the alarm only when the alarm
    // went off (mission 4's house has none).
    auto* reason = Obj("/UI/LevelFailed/Box/Reason")->GetComponent<engine::ui::TextLabel>();
    EXPECT_EQ(reason->text, c.reason);
  }
}

TEST_F(StealthScene, QuietShoesLeaveNoCause) {
  Progress::EnsureLoaded().FootSoundMute = true;
  GameController& gc = StartLevel(3);
  gc.CheckQuiteShoes();
  Frames(2);
  EXPECT_FALSE(GameManager_Utility::Instance().IsLost());
  EXPECT_EQ(StealthWatch::Instance->cause(), LossCause::None);
}

}  // namespace
