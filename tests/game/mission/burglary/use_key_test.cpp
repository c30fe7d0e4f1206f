// One use key for everything the player uses: on the shipped scene, E (and the pad's A, a click
// while captured) opens the level-1 house's gate and front door as it takes items, R still opens
// them, and a button left shown from an earlier aim never takes the press meant for what is
// aimed at now, nor does a button a place shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/first_person_controller.h"
#include "engine/tween/designer_tween.h"
#include "engine/ui/selectable.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"
#include "game/state/game_manager_utility.h"
#include "tests/game/mission/shipped_scene_fixture.h"
#include "ui_toolkit/button_shortcut.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

struct UseCase {
  const char* target;  // under the level-1 house
  float side;          // where the player stands, along the house's depth (the street is negative)
  const char* key;
};

class UseKey : public ShippedScene, public ::testing::WithParamInterface<UseCase> {
 protected:
  void SetUp() override {
    ShippedScene::SetUp();
    if (HasFatalFailure()) return;
    Arrive(1);
    house = Obj("/World/Houses/House1");
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(Obj("/World/Houses/House1/Gate")->GetComponent<GateScript>()->_IsOpen);
  }
  SceneObject* Part(const std::string& path) { return Obj(house->Path() + "/" + path); }
  void AimAt(const std::string& path, float side = -8, float distance = 2) {
    AimFrom(Part(path), house->transform.TransformPoint({0, 0, side}), distance);
  }
  // What a button left shown from an earlier aim looks like.
  void LeftShown(const std::string& button) {
    Obj("/UI/Hud/Tools/" + button)->SetActive(true);
    Frames(1);
  }
  bool Shown(const std::string& button) { return Active("/UI/Hud/Tools/" + button); }
  bool Opening(const std::string& path) {
    auto* tween = Part(path)->GetComponent<engine::tween::DesignerTween>();
    return tween && tween->IsPlaying();
  }

  SceneObject* house = nullptr;
};

TEST_P(UseKey, OpensWhatIsAimedAt) {
  const UseCase c = GetParam();
  SCOPED_TRACE(std::string(c.target) + " " + c.key);
  AimAt(c.target, c.side, 1.5f);
  ASSERT_TRUE(Shown("DoorButton"));
  EXPECT_FALSE(Opening(c.target));
  Tap(c.key);
  EXPECT_TRUE(Opening(c.target));
}

INSTANTIATE_TEST_SUITE_P(Keys, UseKey,
                         ::testing::Values(UseCase{"Gate/GateBody", -8, "E"},
                                           UseCase{"Gate/GateBody", -8, "R"},
                                           UseCase{"DoorHinge/Door", 5, "E"},
                                           UseCase{"DoorHinge/Door", 5, "R"}));

using UseKeyAim = UseKey;

// The door button stays shown while the aim moves from the gate over walls to an item (and the
// item's on the way back): E uses only what is aimed at now.
TEST_F(UseKeyAim, OnePressUsesOnlyWhatIsAimedAtNow) {
  gc->ActivateStealObjects();
  GameManager_Utility::Instance().CanSteal = true;
  SceneObject* item = gc->Levels[0].StealObject->children().front().get();
  AimFrom(item, house->transform.TransformPoint({0, 0, 5}), 1.5f);
  LeftShown("DoorButton");
  ASSERT_TRUE(Shown("PickItemButton"));
  ASSERT_TRUE(Shown("DoorButton"));
  Tap("E");
  EXPECT_FALSE(item->active_self());
  EXPECT_FALSE(Opening("Gate/GateBody"));
  const size_t picked = GameManager_Utility::Instance().TempItemList.size();
  EXPECT_EQ(picked, 1u);

  AimAt("Gate/GateBody");
  LeftShown("PickItemButton");
  Tap("E");
  EXPECT_TRUE(Opening("Gate/GateBody"));
  EXPECT_EQ(GameManager_Utility::Instance().TempItemList.size(), picked);
}

// The plate kiosk's button stays on screen beside a house door (its place shows it; here it is
// put up as a stale trigger leaves it): at any moment exactly one shown button answers the use
// key, the one for what is aimed at, else the place's; the other is dimmed.
TEST_F(UseKeyAim, APlacesButtonGivesTheUseKeyToWhatIsAimedAt) {
  // The shown buttons that would take a press of E now.
  auto answering = [&] {
    std::vector<std::string> out;
    std::vector<ButtonShortcut*> shortcuts;
    Obj("/UI")->GetComponentsInChildren(shortcuts);
    for (ButtonShortcut* s : shortcuts) {
      auto* button = s->scene_object()->GetComponent<engine::ui::Button>();
      const bool on_e = std::find(s->actions.begin(), s->actions.end(), "Interact") != s->actions.end();
      if (on_e && button && s->scene_object()->active_in_hierarchy() && button->IsInteractable())
        out.push_back(s->scene_object()->name);
    }
    return out;
  };
  using Names = std::vector<std::string>;
  Obj("/UI/Hud/PlateShopButton")->SetActive(true);
  AimAt("DoorHinge/Door", 5, 1.5f);
  ASSERT_TRUE(Shown("DoorButton"));
  ASSERT_TRUE(Active("/UI/Hud/PlateShopButton"));
  EXPECT_EQ(answering(), Names{"DoorButton"});
  Tap("E");
  EXPECT_TRUE(Opening("DoorHinge/Door"));
  EXPECT_FALSE(Active("/UI/PlatePanel")) << "the kiosk took the press too";

  // Looking away at the sky: the door button goes, and E is the kiosk's.
  const Vec3 at = player->transform().position();
  player->LookAt({at.x, at.y + 100, at.z + 1});
  Frames(2);
  ASSERT_FALSE(Shown("DoorButton"));
  EXPECT_EQ(answering(), Names{"PlateShopButton"});
  // With the computer's button up as well, still one: the first place's.
  Obj("/UI/Hud/ComputerButton")->SetActive(true);
  Frames(1);
  EXPECT_EQ(answering(), Names{"PlateShopButton"});
  Obj("/UI/Hud/ComputerButton")->SetActive(false);
  Tap("E");
  EXPECT_TRUE(Active("/UI/PlatePanel"));
}

// The aim remembers the place buttons it dims: a button replaced on its object is the one it
// dims and lights from then on.
TEST_F(UseKeyAim, AReplacedPlaceButtonIsTheOneDimmed) {
  SceneObject* kiosk = Obj("/UI/Hud/PlateShopButton");
  kiosk->SetActive(true);
  AimAt("DoorHinge/Door", 5, 1.5f);
  ASSERT_TRUE(Shown("DoorButton"));
  ASSERT_FALSE(kiosk->GetComponent<engine::ui::Button>()->IsInteractable());

  engine::Destroy(kiosk->GetComponent<engine::ui::Button>());
  Frames(1);
  ASSERT_EQ(kiosk->GetComponent<engine::ui::Button>(), nullptr);
  auto* fresh = kiosk->AddComponent<engine::ui::Button>();
  ASSERT_TRUE(fresh->IsInteractable());
  Frames(1);
  EXPECT_FALSE(fresh->IsInteractable()) << "the door is aimed at: the new kiosk button is dimmed";

  const Vec3 at = player->transform().position();
  player->LookAt({at.x, at.y + 100, at.z + 1});
  Frames(2);
  EXPECT_TRUE(fresh->IsInteractable()) << "nothing aimed at: the kiosk's button takes the key";
}

// The hand reaches 2.5 units though the aim's ray goes on for the gas: a door a little beyond
// reach offers no button.
TEST_F(UseKeyAim, TheHandReachesOnlyItsReach) {
  AimAt("DoorHinge/Door", 5, 1.5f);
  ASSERT_TRUE(Shown("DoorButton"));
  AimAt("DoorHinge/Door", 5, 3.5f);
  EXPECT_FALSE(Shown("DoorButton"));
  AimAt("DoorHinge/Door", 5, 2.0f);
  EXPECT_TRUE(Shown("DoorButton"));
}

}  // namespace
