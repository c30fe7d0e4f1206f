// A closed gate says what opens it: in the shipped scene, the player stands before each level's
// gate and aims at it; the hint under the crosshair names the tool its state asks for, goes when
// the gate opens or the aim leaves it, and never shows for an open gate.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/physics/first_person_controller.h"
#include "engine/ui/graphic.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class GateHintScene : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Step(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    Obj("/UI/Welcome")->SetActive(false);
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }

  engine::physics::FirstPersonController* Walker() {
    return Obj("/Player")->GetComponent<engine::physics::FirstPersonController>();
  }
  // Stands on the pavement side of the house's gate, a step and a half away, and looks at it.
  void AimAtGate(const std::string& house) {
    SceneObject* root = Obj("/World/Houses/" + house);
    Walker()->Teleport(root->transform.TransformPoint({0, 0.15f, -6.5f}), engine::Quat{});
    Step(2);
    Walker()->LookAtObject(Obj("/World/Houses/" + house + "/Gate/GateBody"));
    Step(3);
  }
  void LookAway() {
    Walker()->LookAt(Obj("/Player")->transform.position() + Vec3{0, 50, 0});
    Step(3);
  }
  bool HintShown() { return Active("/UI/Hud/GateHint/Box"); }
  std::string HintText() {
    return Obj("/UI/Hud/GateHint/Box/Text")->GetComponent<engine::ui::TextLabel>()->text;
  }

  GameController* gc = nullptr;
};

TEST_F(GateHintScene, EachClosedGateNamesWhatOpensItAndOpenOnesSayNothing) {
  struct Case {
    int level;
    const char* house;
    const char* text;  // empty: no hint
  };
  for (const Case c :
       {Case{1, "House1", ""}, Case{2, "House2", ""}, Case{3, "House3", "Chained: needs a crowbar"},
        Case{4, "House4", "Locked: needs lock picks"}, Case{5, "House5", "Locked: needs lock picks"}}) {
    SCOPED_TRACE(c.house);
    Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(c.level);
    Step(2);
    AimAtGate(c.house);
    ASSERT_TRUE(Active("/Player"));
    EXPECT_EQ(HintShown(), *c.text != '\0');
    if (*c.text) {
      EXPECT_EQ(HintText(), c.text);
    }
    LookAway();
    EXPECT_FALSE(HintShown()) << "the aim left the gate";
  }
}

TEST_F(GateHintScene, TheHintGoesWhenTheGateOpensAndAGateOfNoMissionSaysItIsClosed) {
  // Before any mission the houses' gates are shut to every tool.
  AimAtGate("House3");
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(HintText(), "Closed: nothing opens it now");
  // Mission 3: the chain, and once it is broken, nothing.
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(3);
  AimAtGate("House3");
  EXPECT_EQ(HintText(), "Chained: needs a crowbar");
  Obj("/World/Houses/House3/Gate")->GetComponent<GateScript>()->BreakChain();
  Step(2);
  EXPECT_TRUE(Obj("/World/Houses/House3/Gate")->GetComponent<GateScript>()->_IsOpen);
  EXPECT_FALSE(HintShown()) << "an open gate needs no word";
  // A picked lock opens it the same way.
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(4);
  AimAtGate("House4");
  ASSERT_TRUE(HintShown());
  Obj("/World/Houses/House4/Gate")->GetComponent<GateScript>()->setOpenState(0);
  Step(2);
  EXPECT_FALSE(HintShown());
  // While driving the hint is away with the rest of the walking HUD.
  Obj("/World/Houses/House4/Gate")->GetComponent<GateScript>()->_IsOpen = false;
  Step(2);
  ASSERT_TRUE(HintShown());
  Obj("/Car")->SetActive(true);
  gc->GetinCar();
  Step(3);
  EXPECT_FALSE(Active("/UI/Hud/GateHint/Box"));
}

}  // namespace
