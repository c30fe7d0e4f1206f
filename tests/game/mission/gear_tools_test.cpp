// The mission's tools on the shipped scene as a player meets them: each tool offered only with
// its gear (without it, its button says what to buy and the press changes nothing), counted
// gear used up as it is used (a can per gassing, a lock pick per broken pick, the minigame
// played with the picks carried), and the HUD's line of what the player carries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/registry.h"
#include "engine/physics/first_person_controller.h"
#include "engine/ui/graphic.h"
#include "game/lockpick/lock_manager.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/progress.h"
#include "game/state/wallet.h"
#include "tests/game/mission/shipped_scene_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class GearTools : public ShippedScene {
 protected:
  void AimAtGate(const Level_Data& R) {
    SceneObject* gate = R.GateObject.get();
    AimFrom(Obj(gate->Path() + "/GateBody"), gate->parent()->transform.TransformPoint({0, 0, -8}), 2);
  }
  void AimAtResident(const Level_Data& R) {
    SceneObject* person = R.PersonObject.front().get();
    AimFrom(person, R.GateObject->parent()->transform.TransformPoint({0, 0, 5}), 2.1f);
  }
  bool Shown(const std::string& path) { return Active("/UI/Hud/Tools/" + path); }
  std::string Text(const std::string& path) { return Obj(path)->GetComponent<engine::ui::TextLabel>()->text; }
  void Click(const std::string& button) {
    ASSERT_TRUE(Shown(button)) << button;
    engine::CallOperation(*Obj("/UI/Hud/Tools/" + button), "Button.Click");
    Frames(1);
  }
  int Units(int gear) { return Progress::EnsureLoaded().Players[gear].Amount; }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
};

TEST_F(GearTools, EachToolNeedsItsGearAndWithoutItSaysWhatToBuy) {
  struct Case {
    int level;
    int gear;
    const char* button;
    const char* needs;
  } cases[] = {
      {3, Gear::kCrowbar, "CrowBarButton", "Crowbar needed: buy at the hideout computer (Gear)"},
      {5, Gear::kLockPicks, "LockPickButton", "Lock picks needed: buy at the hideout computer (Gear)"},
      {4, Gear::kSleepingGas, "GasButton", "Sleeping gas needed: buy at the hideout computer (Gear)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const Level_Data& R = Arrive(c.level);
    const bool gas = c.gear == Gear::kSleepingGas;
    if (gas) {
      AimAtResident(R);
    } else {
      AimAtGate(R);
    }
    ASSERT_TRUE(Shown(c.button));
    EXPECT_TRUE(Shown(std::string(c.button) + "/Needs"));
    EXPECT_EQ(Text("/UI/Hud/Tools/" + std::string(c.button) + "/Needs/Text"), c.needs);
    const int objectives = session().Objectives;
    Click(c.button);
    Seconds(gas ? 5.2f : 0.4f);
    EXPECT_FALSE(R.GateObject->GetComponent<GateScript>()->_IsOpen);
    EXPECT_FALSE(Active("/LockPickManager"));
    EXPECT_EQ(session().Objectives, objectives);
    EXPECT_GE(log.Count(std::string("Tool refused: ") + c.needs), 1);

    // Bought: the same aim offers the tool without the line, and it works.
    Wallet::GrantGear(c.gear, 1);
    if (gas) {
      AimAtResident(R);
    } else {
      AimAtGate(R);
    }
    EXPECT_FALSE(Shown(std::string(c.button) + "/Needs"));
    Click(c.button);
    Seconds(gas ? 5.2f : 0.4f);
    if (c.gear == Gear::kCrowbar) {
      EXPECT_TRUE(R.GateObject->GetComponent<GateScript>()->_IsOpen);
    }
    if (c.gear == Gear::kLockPicks) {
      EXPECT_TRUE(Active("/LockPickManager"));
    }
    if (gas) {
      EXPECT_EQ(session().Objectives, objectives - 1);
    }
    if (c.gear == Gear::kLockPicks) gc->UnlockLockPinGate();
    Frames(1);
  }
}

TEST_F(GearTools, TheLockGameIsPlayedWithThePicksCarriedAndEachBrokenPickIsGone) {
  Wallet::GrantGear(Gear::kLockPicks, 2);
  const Level_Data& R = Arrive(5);
  AimAtGate(R);
  Click("LockPickButton");
  Frames(2);
  ASSERT_TRUE(Active("/LockPickManager"));
  EXPECT_EQ(Text("/LockPick_Canvas/Top/Stats/Pins/Value"), "2");
  auto* lock = Obj("/LockPickManager")->GetComponent<LockManager>();
  lock->BreakPin();
  Frames(1);
  EXPECT_EQ(Units(Gear::kLockPicks), 1);
  Seconds(3.5f);     // the next pick is readied
  lock->BreakPin();  // the last one: the lock game is lost and hands the player back
  Seconds(1.5f);
  EXPECT_FALSE(Active("/LockPickManager"));
  EXPECT_EQ(Units(Gear::kLockPicks), 0);
  EXPECT_EQ(Text("/UI/Hud/GearList/Text"), "Gear: none yet (hideout computer)");
  // The saved count is what the next lock game gets: none, so it is not offered (the lost
  // lock game opened this gate; mission 9 has another).
  const Level_Data& R9 = Arrive(9);
  ASSERT_TRUE(R9.lockpickopen);
  AimAtGate(R9);
  EXPECT_TRUE(Shown("LockPickButton/Needs"));
  EXPECT_EQ(Text("/UI/Hud/Tools/LockPickButton/Needs/Text"),
            "No lock picks left: buy more at the hideout computer (Gear)");
  Click("LockPickButton");
  EXPECT_FALSE(Active("/LockPickManager"));
  // A lock game opened without the mission's hand-over (a rehearsal) uses up nothing.
  Wallet::GrantGear(Gear::kLockPicks, 1);
  lock->OpenAt(Obj("/Player"));
  Frames(2);
  EXPECT_EQ(Text("/LockPick_Canvas/Top/Stats/Pins/Value"), "3");
  lock->BreakPin();
  Frames(1);
  EXPECT_EQ(Units(Gear::kLockPicks), 1);
}

TEST_F(GearTools, ABonusPickWonInTheLockGameIsCarriedOutAndKeptInTheSave) {
  Wallet::GrantGear(Gear::kLockPicks, 2);
  const Level_Data& R = Arrive(5);
  AimAtGate(R);
  Click("LockPickButton");
  Frames(2);
  auto* lock = Obj("/LockPickManager")->GetComponent<LockManager>();
  ASSERT_TRUE(lock->isRunning);
  ASSERT_GT(lock->bonusPinTime, 0);  // every win gives a pick
  lock->BreakPin();                  // one pick lost on the way...
  Seconds(3.5f);
  lock->EndGame(true, false);  // ...and the lock opened: a bonus pick
  Seconds(1.5f);
  ASSERT_FALSE(Active("/LockPickManager"));
  EXPECT_EQ(Units(Gear::kLockPicks), 2);
  EXPECT_EQ(Text("/UI/Hud/GearList/Text"), "Gear: Lock picks x2");
  // The count is the save's, as a new start reads it back from the file.
  Progress::ForgetRun();
  EXPECT_EQ(Progress::EnsureLoaded().Players[Gear::kLockPicks].Amount, 2);
  EXPECT_FALSE(Progress::EnsureLoaded().Players[Gear::kLockPicks].Lock);

  // A won rehearsal (no hand-over) gives the lock game its pick but the save none.
  lock->OpenAt(Obj("/Player"));
  Frames(2);
  lock->EndGame(true, false);
  Seconds(1.5f);
  Progress::ForgetRun();
  EXPECT_EQ(Progress::EnsureLoaded().Players[Gear::kLockPicks].Amount, 2);
}

TEST_F(GearTools, ACanOfGasIsUsedUpByEachGassingAndTheHudShowsWhatIsLeft) {
  EXPECT_EQ(Text("/UI/Hud/GearList/Text"), "Gear: none yet (hideout computer)");
  Wallet::GrantGear(Gear::kFlashlight, 1);
  Wallet::GrantGear(Gear::kSleepingGas, 1);
  Wallet::GrantGear(Gear::kLockPicks, 3);
  Frames(1);
  EXPECT_EQ(Text("/UI/Hud/GearList/Text"), "Gear: Flashlight, Sleeping gas x1, Lock picks x3");
  const Level_Data& R = Arrive(4);
  AimAtResident(R);
  Click("GasButton");
  gc->UseGas();  // a second press restarts the gassing; one can all the same
  Seconds(5.2f);
  EXPECT_EQ(Units(Gear::kSleepingGas), 0);
  EXPECT_EQ(Text("/UI/Hud/GearList/Text"), "Gear: Flashlight, Lock picks x3");
  // The residents sleep now and offer nothing; another house's resident says none is left.
  AimAtResident(R);
  EXPECT_FALSE(Shown("GasButton"));
  const Level_Data& R6 = Arrive(6);
  AimAtResident(R6);
  ASSERT_TRUE(Shown("GasButton"));
  EXPECT_EQ(Text("/UI/Hud/Tools/GasButton/Needs/Text"),
            "No sleeping gas left: buy more at the hideout computer (Gear)");
}

}  // namespace
