// Every level of the shipped scene played through its way into the house: the gate by its
// state (the door button, the crowbar, or the lock pick with the minigame's return), the
// residents gassed where the level needs it, the items picked through the aim and the pick
// button until the level is won; and every alarm mat and resident of a level ends it lost.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/physics/first_person_controller.h"
#include "game/hideout/computer_script.h"
#include "game/hideout/level_selection.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"
#include "game/state/game_manager_utility.h"
#include "game/state/wallet.h"
#include "tests/game/mission/shipped_scene_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class SablewickLevels : public ShippedScene, public ::testing::WithParamInterface<int> {
 protected:
  // The house a point belongs to: the nearest one.
  SceneObject* HouseAt(Vec3 p) {
    SceneObject* best = nullptr;
    float best_d = 1e9f;
    for (auto& h : Obj("/World/Houses")->children()) {
      const Vec3 d = h->transform.position() - p;
      if (d.x * d.x + d.z * d.z < best_d) {
        best_d = d.x * d.x + d.z * d.z;
        best = h.get();
      }
    }
    return best;
  }
  static Vec3 InHouse(SceneObject* house, Vec3 local) { return house->transform.TransformPoint(local); }
  void AimInside(SceneObject* target, float distance) {
    AimFrom(target, InHouse(HouseAt(target->transform.position()), {0, 0, 5}), distance);
  }
  bool Shown(const std::string& button) { return Active("/UI/Hud/Tools/" + button); }
  void Click(const std::string& button) {
    ASSERT_TRUE(Shown(button)) << button;
    engine::CallOperation(*Obj("/UI/Hud/Tools/" + button), "Button.Click");
    Frames(1);
  }
  void StandIn(SceneObject* zone) {
    const Vec3 p = zone->transform.position();
    player->Teleport({p.x, 0.1f, p.z}, engine::Quat{});
    Frames(5);
  }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
};

TEST_P(SablewickLevels, IsWonThroughItsWayInWithTheGearTheBoardNames) {
  const int n = GetParam();
  // Exactly the gear the mission board lists for the mission, one unit of each.
  TaskScript* entry = ComputerScript::Instance->_RobTipsScreen->Entry(n);
  ASSERT_NE(entry, nullptr);
  for (int g : entry->NeededGear()) Wallet::GrantGear(g, 1);
  const Level_Data& R = Arrive(n);
  if (R.usingGate) {
    SceneObject* gate = R.GateObject.get();
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->GetComponent<GateScript>(), nullptr);
    AimFrom(Obj(gate->Path() + "/GateBody"), InHouse(gate->parent(), {0, 0, -8}), 2);
    if (R.open) {
      EXPECT_TRUE(Shown("DoorButton"));
    } else if (R.crowbaropen) {
      Click("CrowBarButton");
      Seconds(0.3f);
      EXPECT_FALSE(Obj(gate->Path() + "/Chain")->active_self());
    } else if (R.lockpickopen) {
      Click("LockPickButton");
      EXPECT_TRUE(Active("/LockPickManager"));
      gc->UnlockLockPinGate();  // what the minigame calls when it ends
      Frames(1);
    }
    EXPECT_TRUE(gate->GetComponent<GateScript>()->_IsOpen);
  }
  // Inside: the back room's marker allows stealing where no tool does.
  const Objectives_Info& inner = R.Objectives.back();
  if (inner.FinishPoint) StandIn(inner.FinishPoint.get());
  if (R.UsingSlepingGas) {
    ASSERT_FALSE(R.PersonObject.empty());
    AimInside(R.PersonObject.front().get(), 2.1f);
    Click("GasButton");
    Seconds(5.1f);
  }
  std::vector<SceneObject*> items;
  for (auto* group : {R.StealObject.get(), R.usingMultisteal ? R.StealObjectOther.get() : nullptr})
    if (group)
      for (auto& c : group->children()) items.push_back(c.get());
  for (SceneObject* item : items) {
    if (session().Objectives == 0) break;
    SCOPED_TRACE(item->Path());
    AimInside(item, 1.5f);
    Click("PickItemButton");
    EXPECT_FALSE(item->active_self());
  }
  EXPECT_EQ(session().Objectives, 0);
  EXPECT_FALSE(session().IsLost());
  Seconds(gc->GameWinDelay + 0.2f);
  EXPECT_TRUE(Active("/UI/LevelComplete") || Active("/UI/LootNotComplete"));
  EXPECT_FALSE(Active("/UI/LevelFailed"));
}

TEST_P(SablewickLevels, IsLostOnEachAlarmMatAndEachResident) {
  const int n = GetParam();
  std::vector<std::string> zones;
  for (auto& a : gc->Levels[n - 1].alarmTrigers) zones.push_back(a->Path());
  for (auto& p : gc->Levels[n - 1].PersonObject) zones.push_back(p->Path() + "/CatchZone");
  for (size_t i = 0; i < zones.size(); ++i) {
    SCOPED_TRACE(zones[i]);
    if (i > 0) {
      session().Reset();
      SaveData::Instance.reset();
      SetUp();
    }
    Arrive(n);
    StandIn(Obj(zones[i]));
    EXPECT_TRUE(session().IsLost());
    EXPECT_TRUE(Active("/SFXController/HouseAlarm"));
    Seconds(gc->GameLooseDelay + 0.2f);
    EXPECT_TRUE(Active("/UI/LevelFailed"));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SablewickLevels, ::testing::Range(1, 12));

}  // namespace
