// The shipped scene's houses and help lines as a player meets them: a light switch by each room
// lamp works that lamp when aimed at and used, the bedroom's doors stand open out of the way, and
// one help line at a time sits at the screen's edge, on foot and at the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"
#include "engine/physics/first_person_controller.h"
#include "engine/physics/physics_module.h"
#include "engine/render/light.h"
#include "engine/render/shape.h"
#include "engine/ui/selectable.h"
#include "game/mission/burglary/ray_cast_detector.h"
#include "game/mission/game_controller.h"
#include "game/mission/night/light_switch.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class Interior : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Step(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    Obj("/UI/Welcome")->SetActive(false);
  }
  void TearDown() override {
    Key("E", false);
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  engine::physics::FirstPersonController* Walker() {
    SceneObject* player = Obj("/Player");
    return player ? player->GetComponent<engine::physics::FirstPersonController>() : nullptr;
  }
  // Stands the player a step from the switch on the lamp's side and looks at it.
  void StandAt(const std::string& switch_path, const std::string& lamp_path) {
    const Vec3 at = Obj(switch_path)->transform.position();
    Vec3 away = Obj(lamp_path)->transform.position() - at;
    away.y = 0;
    const Vec3 feet = at + away.Normalized() * 1.2f;
    auto* walker = Walker();
    ASSERT_NE(walker, nullptr);
    walker->Teleport({feet.x, 0.15f, feet.z}, engine::Quat::Euler({0, 0, 0}));
    Step(2);
    walker->LookAtObject(Obj(switch_path));
    Step(2);
  }
  static bool Lit(SceneObject* lamp) {
    auto* light = lamp->GetComponent<engine::render::Light>();
    auto* bulb = lamp->GetComponent<engine::render::Shape>();
    EXPECT_TRUE(light && bulb) << lamp->name;
    if (!light || !bulb) return false;
    EXPECT_EQ(light->Lights(), bulb->emissive) << lamp->name << ": the bulb glows only while it lights";
    return light->Lights();
  }
  std::vector<std::string> HelpLinesShown() {
    std::vector<std::string> shown;
    for (const char* path : {"/UI/Hud/Help", "/UI/Drive/Help"})
      if (Active(path)) shown.emplace_back(path);
    return shown;
  }

  GameController* gc = nullptr;
};

TEST_F(Interior, EachRoomSwitchWorksItsOwnLampByKeyAndByButton) {
  const std::string house = "/World/Houses/House1/";
  struct Case {
    const char* light_switch;
    const char* lamp;
    const char* other_lamp;
  };
  for (const Case c : {Case{"BackRoomLightSwitch", "BackRoomLamp", "RoomLamp"},
                       Case{"RoomLightSwitch", "RoomLamp", "BackRoomLamp"}}) {
    SCOPED_TRACE(c.light_switch);
    SceneObject* lamp = Obj(house + c.lamp);
    SceneObject* other = Obj(house + c.other_lamp);
    ASSERT_TRUE(lamp && other);
    ASSERT_TRUE(Lit(lamp));
    StandAt(house + c.light_switch, house + c.lamp);
    ASSERT_TRUE(Active("/UI/Hud/Tools/SwitchButton")) << "aiming at the switch offers it";
    Tap("E");
    EXPECT_FALSE(Lit(lamp));
    EXPECT_TRUE(Lit(other)) << "a switch works only its own room";
    Tap("E");
    EXPECT_TRUE(Lit(lamp));
    Obj("/UI/Hud/Tools/SwitchButton")->GetComponent<engine::ui::Button>()->Click();
    Step(1);
    EXPECT_FALSE(Lit(lamp));
    Obj("/UI/Hud/Tools/SwitchButton")->GetComponent<engine::ui::Button>()->Click();
    Step(1);
    EXPECT_TRUE(Lit(lamp));
  }
  // The hideout's ceiling lamp has one too, by the way out.
  SceneObject* ceiling = Obj("/Hideout/CeilingLamp");
  ASSERT_TRUE(Lit(ceiling));
  StandAt("/Hideout/LightSwitch", "/Hideout/CeilingLamp");
  ASSERT_TRUE(Active("/UI/Hud/Tools/SwitchButton"));
  Tap("E");
  EXPECT_FALSE(Lit(ceiling));
  Tap("E");
  EXPECT_TRUE(Lit(ceiling));
  // Looking away puts the offer away, and a press then switches nothing.
  Walker()->LookAt(Obj(house + "BackRoomLamp")->transform.position());
  Step(2);
  EXPECT_FALSE(Active("/UI/Hud/Tools/SwitchButton"));
  Tap("E");
  EXPECT_TRUE(Lit(Obj(house + "RoomLamp")));
  EXPECT_TRUE(Lit(Obj(house + "BackRoomLamp")));
}

TEST_F(Interior, SwitchedOffLampStaysOffAcrossAnInactiveSpellAndUseSwitchWithoutAimLogs) {
  SceneObject* lamp = Obj("/World/Houses/House2/RoomLamp");
  auto* light_switch = Obj("/World/Houses/House2/RoomLightSwitch")->GetComponent<LightSwitch>();
  ASSERT_TRUE(lamp && light_switch);
  light_switch->SetOn(false);
  lamp->SetActive(false);
  lamp->SetActive(true);
  Step(1);
  EXPECT_FALSE(Lit(lamp));
  light_switch->Toggle();
  EXPECT_TRUE(Lit(lamp));
  Walker()->LookAt(Obj("/Player")->transform.position() + Vec3{0, 50, 0});
  Step(2);
  Obj("/Player/Eyes")->GetComponent<RayCastDetector>()->UseSwitch();
  EXPECT_TRUE(log.Contains("UseSwitch: no light switch is aimed at"));
}

// The bedroom's doorway is open from the front rooms: a walk from the front door to the bedroom
// (the way the level scripts go) meets no leaf, lintel or wall.
TEST_F(Interior, BedroomDoorsStandOpenAndTheDoorwayIsClear) {
  engine::physics::PhysicsModule* physics = engine::physics::CurrentPhysics();
  ASSERT_NE(physics, nullptr);
  for (const char* house : {"House1", "House2", "House4"}) {
    SCOPED_TRACE(house);
    SceneObject* root = Obj(std::string("/World/Houses/") + house);
    ASSERT_NE(root, nullptr);
    const Vec3 front = Obj(std::string("/World/Houses/") + house + "/Lintel")->transform.position();
    const Vec3 bed = Obj(std::string("/World/Houses/") + house + "/BackRoomLamp")->transform.position();
    for (float height : {0.3f, 1.0f, 1.7f}) {
      const Vec3 from{front.x, height, front.z};
      Vec3 towards{bed.x - front.x, 0, bed.z - front.z};
      const float length = std::sqrt(towards.x * towards.x + towards.z * towards.z);
      // From just inside the front door to the bedroom's lamp, minus a step.
      const Vec3 start = from + towards.Normalized() * 0.5f;
      auto hit = physics->Raycast(start, towards.Normalized(), length - 1.5f, ~0u);
      EXPECT_FALSE(hit) << "at " << height << " m the way is blocked by "
                        << (hit && hit->scene_object ? hit->scene_object->name : std::string("?"));
    }
  }
}

TEST_F(Interior, OneHelpLineAtATimeOnFootAndAtTheWheel) {
  Obj("/UI/Hud/Help")->SetActive(true);
  Step(2);
  EXPECT_EQ(HelpLinesShown(), std::vector<std::string>{"/UI/Hud/Help"}) << "on foot";
  gc->GetinCar();
  Step(5);
  EXPECT_EQ(HelpLinesShown(), std::vector<std::string>{"/UI/Drive/Help"}) << "driving";
  gc->GetOutofCar();
  Step(5);
  EXPECT_EQ(HelpLinesShown(), std::vector<std::string>{"/UI/Hud/Help"}) << "on foot again";
}

}  // namespace
