// The burglary half of a mission headless: the aim and its buttons, each way into a house
// (open gate, crowbar, lock pick with and without gas), gassing, alarms, being caught, and
// tool completions dropped by the end sequence. Every level ends in its result panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/fx/highlight_outline.h"
#include "engine/fx/mesh_fracture.h"
#include "engine/physics/first_person_controller.h"
#include "engine/tween/designer_tween.h"
#include "engine/ui/graphic.h"
#include "game/hideout/loot_selection.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/burglary/item_id.h"
#include "game/mission/burglary/ray_cast_detector.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/progress.h"
#include "game/state/save_data.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;

// The order here is the order in which ShownButtons reports, so an expected list must name
// PickItemBtn before DoorBtn. A button missing from this list would go unnoticed by the checks
// that nothing is shown.
const char* const kButtons[] = {"PickItemBtn", "DoorBtn", "CrowBarBtn", "LockPickBtn", "GasBtn"};

// Drives the mission as a player would, but without input: SetUp loads the tiny scene, StartLevel
// begins a level in it, AimAt or WalkInto places the player, and the test then calls the
// controller operation that the button stands for. Tests read the outcome from the scene's active
// objects, the session and the save.
class BurglaryTest : public GameFixture {
 protected:
  void SetUp() override {
    // The player owns every tool here, with counted gear to spare (tools without their gear:
    // gear_tools_test.cpp).
    SaveData& save = Progress::EnsureLoaded();
    // The gear list is filled before the scene loads, so the whole scene runs with every tool
    // unlocked from its first frame.
    save.Players = Gear::NewList();
    for (PlayerStats& g : save.Players) {
      g.Lock = false;
      g.Amount = Gear::IsCounted(g.Name) ? 9 : 1;
    }
    Load("BurglaryTiny");
    Frames(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    player = engine.FindComponent<engine::physics::FirstPersonController>();
    ASSERT_NE(player, nullptr);
  }
  // The level number and the phase are set before InIt is called, and one frame then runs so that
  // the level is up when the test goes on. A test can call this again after a new Load, once gc
  // has been fetched anew.
  void StartLevel(int n) {
    auto& s = session();
    s.CurrentLevel = n;
    s.GameState = GamePhase::OnMission;
    gc->InIt();
    Frames(1);
  }
  // Stands 1.5 m in front of the object and looks at it.
  void AimAt(const std::string& path) {
    SceneObject* target = Obj(path);
    ASSERT_NE(target, nullptr);
    const engine::Vec3 p = target->transform.position();
    // Only x and z come from the target; the player's feet go to height 0, and LookAtObject then
    // tilts the view to the target's real height. An ASSERT that fails in this helper leaves only
    // the helper, so the calling test still goes on.
    player->Teleport({p.x, 0, p.z - 1.5f}, engine::Quat{});
    player->LookAtObject(target);
    Frames(2);
  }
  // Looks along +z from x = 200, far off to the side of the level. Since only empty space hides
  // the buttons, tests call this between two aims to drop those left from the first; without it a
  // later ShownButtons would list both sets.
  void AimAtNothing() {
    player->Teleport({200, 0, -3}, engine::Quat{});
    player->LookAt({200, 1.6f, 10});
    Frames(1);
  }
  // Puts the player straight inside the object's zone instead of walking there, then runs five
  // frames so that the overlap is noticed and its events have run.
  void WalkInto(const std::string& path) {
    const engine::Vec3 p = Obj(path)->transform.position();
    player->Teleport({p.x, 0.1f, p.z}, engine::Quat{});
    Frames(5);
  }
  bool Button(const std::string& name) { return Active("/Canvas/Hud/" + name); }
  std::vector<std::string> ShownButtons() {
    std::vector<std::string> shown;
    for (const char* b : kButtons)
      if (Button(b)) shown.push_back(b);
    return shown;
  }
  ItemID* Item(const std::string& path) { return Obj(path)->GetComponent<ItemID>(); }
  // False both when the outline is switched off and when the object has no outline component at
  // all, so a false result alone does not prove that an outline was removed.
  bool Outlined(const std::string& path) {
    auto* o = Obj(path)->GetComponent<engine::fx::HighlightOutline>();
    return o && o->enabled();
  }
  // The script sits on the gate's root, while the aim tests look at its GateBody child.
  GateScript* Gate(const std::string& name) { return Obj("/Houses/" + name)->GetComponent<GateScript>(); }
  void Pick(const std::string& path) {
    AimAt(path);
    ASSERT_TRUE(Button("PickItemBtn")) << path;
    // The button alone proves little, as it stays up with an earlier item while the aim moves over
    // other objects. This check makes sure that the piece about to be taken is the one named by
    // the path.
    ASSERT_EQ(gc->StealObject.get(), Obj(path));
    gc->PickStealObject();
    Frames(1);
  }
  // The IDs come in the order of the session's list, so the tests compare the order of picking as
  // well as the set.
  std::vector<int> Picked() {
    std::vector<int> ids;
    for (const PickedItem& p : session().ItemList) ids.push_back(p.ID);
    return ids;
  }
  std::string Reason() {
    return Obj("/Canvas/LevelFailed/Reason")->GetComponent<engine::ui::TextLabel>()->text;
  }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }

  // Both pointers are borrowed from the loaded scene. A test that calls Load again must fetch anew
  // those it goes on using, as the old objects went with the old scene.
  GameController* gc = nullptr;
  engine::physics::FirstPersonController* player = nullptr;
};

// The rows fix these rules: 0 opens the gate and clears both tool flags, 1 sets only the crowbar
// flag, 2 sets only the lock pick flag, and the other values tried (3, -1 and the largest int)
// change nothing. For example, open with lock pick and value 1 ends with all three set, because 1
// clears nothing. The gate is a plain local object and needs no scene.
TEST(GateScriptTest, SetOpenStateTable) {
  struct Case {
    bool open, crowbar, lockpick;
    int val;
    bool want_open, want_crowbar, want_lockpick;
  };
  const Case cases[] = {
      {false, false, false, 0, true, false, false},         {false, true, true, 0, true, false, false},
      {false, false, false, 1, false, true, false},         {true, false, true, 1, true, true, true},
      {false, false, false, 2, false, false, true},         {true, true, false, 2, true, true, true},
      {false, true, false, 3, false, true, false},          {true, false, true, -1, true, false, true},
      {false, false, true, 2147483647, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "val " << c.val << " from " << c.open << c.crowbar << c.lockpick);
    GateScript g;
    g._IsOpen = c.open;
    g._CrowBarOpen = c.crowbar;
    g._LockPickOpen = c.lockpick;
    g.setOpenState(c.val);
    EXPECT_EQ(g._IsOpen, c.want_open);
    EXPECT_EQ(g._CrowBarOpen, c.want_crowbar);
    EXPECT_EQ(g._LockPickOpen, c.want_lockpick);
  }
}

TEST_F(BurglaryTest, TheAimShowsButtonsAndOnlyEmptySpaceHidesThem) {
  StartLevel(1);
  AimAt("/Levels/L1/Loot/Item1");
  EXPECT_EQ(ShownButtons(), std::vector<std::string>{"PickItemBtn"});
  auto* crosshair = Obj("/Canvas/Hud/Crosshair")->GetComponent<engine::ui::Image>();
  // Red 0 and green 1 mean the crosshair has turned green on a target; red and blue are back at 1
  // once the aim is on nothing.
  EXPECT_EQ(crosshair->color.r, 0);
  EXPECT_EQ(crosshair->color.g, 1);

  // Another object of the aim layer: the pick button stays, with the earlier item.
  AimAt("/Houses/Wall");
  EXPECT_EQ(ShownButtons(), std::vector<std::string>{"PickItemBtn"});
  EXPECT_EQ(gc->StealObject.get(), Obj("/Levels/L1/Loot/Item1"));

  AimAt("/Houses/GateA/GateBody");
  // The door button joins the pick button instead of replacing it, since moving from one target to
  // another hides nothing.
  EXPECT_EQ(ShownButtons(), (std::vector<std::string>{"PickItemBtn", "DoorBtn"}));
  AimAtNothing();
  EXPECT_TRUE(ShownButtons().empty());
  EXPECT_EQ(crosshair->color.r, 1);
  EXPECT_EQ(crosshair->color.b, 1);
}

TEST_F(BurglaryTest, TheAimLogsItsTagWhenTheAimedObjectChangesNotEveryFrame) {
  StartLevel(1);
  // Drops what loading and starting the level logged, so the counts below start from zero.
  log.Clear();
  AimAt("/Levels/L1/Loot/Item1");
  Frames(30);
  // AimAt runs 2 frames and 30 more follow, so 32 frames on one object give a single line. The log
  // is not cleared after this, which is why the second item brings the count to 2.
  EXPECT_EQ(log.Count("Tag to Detect is: aim"), 1);
  AimAt("/Levels/L1/Loot/Item2");
  EXPECT_EQ(log.Count("Tag to Detect is: aim"), 2);
  EXPECT_TRUE(log.Contains("Tag to Detect is: aim", engine::LogLevel::Error));
}

TEST_F(BurglaryTest, ScenePiecesWithoutTheirComponentWarnOnceAndShowNothing) {
  StartLevel(1);
  struct Case {
    const char* path;
    const char* warning;
  };
  for (const Case& c :
       {Case{"/Houses/BadGate", "has no GateScript"}, Case{"/Houses/BadItem", "has no ItemID"}}) {
    SCOPED_TRACE(c.path);
    // Clears the aim left by the previous case, so that the piece counts as newly aimed at and no
    // older button can be mistaken for one it showed.
    AimAtNothing();
    log.Clear();
    AimAt(c.path);
    Frames(20);
    EXPECT_TRUE(ShownButtons().empty());
    EXPECT_EQ(log.Count(c.warning), 1);
  }
}

TEST_F(BurglaryTest, OpenGateShowsTheDoorButtonAndItsTweenOpensIt) {
  StartLevel(1);
  EXPECT_TRUE(Gate("GateA")->_IsOpen);
  EXPECT_TRUE(session().CanSteal);  // the level's enable event
  AimAt("/Houses/GateA/GateBody");
  EXPECT_TRUE(Button("DoorBtn"));
  // The tween slides the gate along x, so the start position has to be read before the door is
  // opened.
  const float x0 = Obj("/Houses/GateA")->transform.position().x;
  gc->OpenHouseDoor();
  Seconds(1);
  EXPECT_GT(Obj("/Houses/GateA")->transform.position().x, x0 + 1.5f);

  Pick("/Levels/L1/Loot/Item1");
  Pick("/Levels/L1/Loot/Item2");
  EXPECT_EQ(Picked(), (std::vector<int>{3, 4}));
  EXPECT_EQ(session().TempItemList.size(), 2u);
  // Level 1 has two objectives, and the second pick meets the last one. The result panel comes up
  // with a delay, so the tests wait a little over a second before looking for it.
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelComplete"));
  EXPECT_EQ(SaveData::Instance->Level, 2);
}

TEST_F(BurglaryTest, CrowbarShattersTheChainAfterAQuarterSecondThenTheGateOpens) {
  StartLevel(2);
  AimAt("/Houses/GateB/GateBody");
  EXPECT_EQ(ShownButtons(), std::vector<std::string>{"CrowBarBtn"});
  EXPECT_FALSE(Item("/Levels/L2/Loot/Item1")->CanSteal);

  gc->UseCrowBar();
  EXPECT_TRUE(Active("/Hands/CrowBar"));
  // Twelve frames make 0.2 s, so a frame is 1/60 s. The six frames after that reach 0.3 s, and the
  // two groups of checks thus enclose the quarter second at which the chain breaks.
  Frames(12);  // 0.2 s
  EXPECT_TRUE(Active("/Houses/GateB/Chain"));
  EXPECT_FALSE(session().CanSteal);
  Frames(6);
  EXPECT_FALSE(Active("/Houses/GateB/Chain"));
  EXPECT_GT(engine::fx::MeshFracture::Instance().live_pieces(), 0);
  EXPECT_FALSE(Active("/Hands/CrowBar"));
  EXPECT_TRUE(session().CanSteal);
  EXPECT_TRUE(Item("/Levels/L2/Loot/Item1")->CanSteal);
  EXPECT_TRUE(Outlined("/Levels/L2/Loot/Cash"));
  EXPECT_EQ(session().Objectives, 2);  // breaking the chain is no objective

  // Looking away first drops the crowbar button shown earlier; aimed at afresh, the gate with its
  // broken chain offers only the door.
  AimAtNothing();
  AimAt("/Houses/GateB/GateBody");
  EXPECT_EQ(ShownButtons(), std::vector<std::string>{"DoorBtn"});

  Pick("/Levels/L2/Loot/Item1");
  Pick("/Levels/L2/Loot/Cash");
  EXPECT_EQ(Picked(), (std::vector<int>{5, 21}));
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelComplete"));
  // The win puts the items left back to normal.
  EXPECT_FALSE(session().CanSteal);
}

TEST_F(BurglaryTest, LockPickWithoutGasMakesItemsStealableAtOnce) {
  StartLevel(3);
  AimAt("/Houses/GateC/GateBody");
  EXPECT_EQ(ShownButtons(), std::vector<std::string>{"LockPickBtn"});
  // The controller keeps the body that the aim hit, not the gate's root that carries the script.
  EXPECT_EQ(gc->HouseGate.get(), Obj("/Houses/GateC/GateBody"));

  gc->UseLockPicking();
  Frames(1);
  EXPECT_FALSE(Active("/Player"));
  EXPECT_FALSE(Active("/Canvas/Hud"));
  EXPECT_TRUE(Active("/LockPickManager"));
  EXPECT_TRUE(Active("/LockPick_Canvas"));
  // The minigame is moved to where the player stands; height is left out of the comparison.
  const engine::Vec3 at = Obj("/LockPickManager")->transform.position();
  const engine::Vec3 feet = Obj("/Player")->transform.position();
  EXPECT_NEAR(at.x, feet.x, 1e-4);
  EXPECT_NEAR(at.z, feet.z, 1e-4);

  // As the minigame does when it ends, won or lost: by the operation's name.
  ASSERT_TRUE(engine::CallOperation(*gc, "UnlockLockPinGate"));
  Frames(1);
  EXPECT_TRUE(Active("/Player"));
  EXPECT_TRUE(Active("/Canvas/Hud"));
  EXPECT_FALSE(Active("/LockPickManager"));
  EXPECT_FALSE(Active("/LockPick_Canvas"));
  EXPECT_TRUE(Gate("GateC")->_IsOpen);
  EXPECT_TRUE(Item("/Levels/L3/Loot/Item1")->CanSteal);
  // Opening the lock uses up no objective: the one left is the item, and picking it completes the
  // level.
  EXPECT_EQ(session().Objectives, 1);

  Pick("/Levels/L3/Loot/Item1");
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelComplete"));
}

TEST_F(BurglaryTest, LockPickWithGasWaitsForTheGasAndGassingCountsOnce) {
  StartLevel(4);
  EXPECT_TRUE(Active("/Levels/L4/Resident1"));
  AimAt("/Houses/GateD/GateBody");
  gc->UseLockPicking();
  gc->UnlockLockPinGate();
  Frames(1);
  EXPECT_TRUE(Gate("GateD")->_IsOpen);
  // The gate is open, yet a resident is still awake, so nothing can be taken until the gas has
  // worked.
  EXPECT_FALSE(session().CanSteal);
  EXPECT_FALSE(Item("/Levels/L4/Loot/Item1")->CanSteal);

  // Drops the lock pick button, so that the list below holds the gas button alone.
  AimAtNothing();
  AimAt("/Levels/L4/Resident1");
  EXPECT_EQ(ShownButtons(), std::vector<std::string>{"GasBtn"});
  EXPECT_TRUE(Outlined("/Levels/L4/Resident1"));
  gc->UseGas();
  Frames(1);
  EXPECT_TRUE(Active("/Hands/Gas"));
  EXPECT_FALSE(Active("/Canvas/Hud"));
  // With the frame above this comes to about 4.92 s, and the next wait takes it to about 5.12 s.
  // The checks on either side therefore enclose the five seconds that gassing takes.
  Seconds(4.9f);
  EXPECT_TRUE(Outlined("/Levels/L4/Resident1"));
  EXPECT_EQ(session().Objectives, 2);
  Seconds(0.2f);
  EXPECT_FALSE(Outlined("/Levels/L4/Resident1"));
  EXPECT_TRUE(Active("/Levels/L4/Resident1"));  // asleep, not gone
  // Gassing is an objective of its own, unlike opening a gate: two were left before it, and now
  // only the item is.
  EXPECT_EQ(session().Objectives, 1);
  EXPECT_TRUE(Active("/Canvas/Hud"));
  EXPECT_FALSE(Active("/Hands/Gas"));
  EXPECT_TRUE(Item("/Levels/L4/Loot/Item1")->CanSteal);

  Pick("/Levels/L4/Loot/Item1");
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelComplete"));
}

TEST_F(BurglaryTest, PickingTheSameItemTwiceCountsItOnce) {
  StartLevel(1);
  Pick("/Levels/L1/Loot/Item1");
  // Called again without a new aim, as a double click would do. Counting the piece twice would
  // bring the objectives from 1 to 0 and win the level with an item still lying there.
  gc->PickStealObject();
  EXPECT_EQ(Picked(), std::vector<int>{3});
  EXPECT_EQ(session().Objectives, 1);
}

TEST_F(BurglaryTest, TakingAnItemShowsItsCatalogueNameAndTheLevelsCount) {
  // The names come from the black market the controller credits; without one the piece is "Item".
  const std::string panel = "/Canvas/Hud/InstructionPanel/Text";
  for (const bool catalogue : {true, false}) {
    SCOPED_TRACE(catalogue ? "with the catalogue" : "without one");
    if (catalogue) {
      SceneObject* screen = Obj("/Canvas/LevelComplete");
      ASSERT_NE(screen, nullptr);
      auto* market = screen->AddComponent<LootSelection>();
      // The catalogue is indexed by item ID, and this level's items have the IDs 3 and 4, so five
      // entries are the fewest that cover both.
      market->lootDetails.resize(5);
      market->lootDetails[3].Name = "Gold ring";
      market->lootDetails[4].Name = "Silver watch";
      gc->LootScreenObj = screen;
    } else {
      // The component added in the first pass is still on the panel; the controller just no longer
      // points to it.
      gc->LootScreenObj = nullptr;
    }
    StartLevel(1);
    // Both passes share one scene, so the pieces taken in the first pass have to be switched on
    // again before they can be aimed at.
    for (auto* path : {"/Levels/L1/Loot/Item1", "/Levels/L1/Loot/Item2"}) Obj(path)->SetActive(true);
    Pick("/Levels/L1/Loot/Item1");
    auto* label = Obj(panel)->GetComponent<engine::ui::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, catalogue ? "Gold ring taken: 1 of 2" : "Item taken: 1 of 2");
    EXPECT_TRUE(Active(panel));
    gc->PickStealObject();  // the same piece again: no new count
    EXPECT_EQ(label->text, catalogue ? "Gold ring taken: 1 of 2" : "Item taken: 1 of 2");
    Pick("/Levels/L1/Loot/Item2");
    EXPECT_EQ(label->text, catalogue ? "Silver watch taken: 2 of 2" : "Item taken: 2 of 2");
    // Entries left in the lists would carry over into the second pass, which picks the same IDs
    // and expects to count from 1 again.
    session().ItemList.clear();
    session().TempItemList.clear();
  }
}

TEST_F(BurglaryTest, AlarmWithoutQuietShoesLosesAndWithThemChangesNothing) {
  for (const bool shoes : {false, true}) {
    SCOPED_TRACE(shoes ? "quiet shoes" : "no quiet shoes");
    // The first pass ends in a loss, so the session and the save are both started afresh;
    // otherwise the second pass would begin with that state.
    session().Reset();
    SaveData::Instance.reset();
    // The player owns every tool here, with counted gear to spare (tools without their gear:
    // gear_tools_test.cpp).
    SaveData& save = Progress::EnsureLoaded();
    save.Players = Gear::NewList();
    for (PlayerStats& g : save.Players) {
      g.Lock = false;
      g.Amount = Gear::IsCounted(g.Name) ? 9 : 1;
    }
    Load("BurglaryTiny");
    Frames(2);
    // The new Load replaced the scene, so the pointers from SetUp or from the previous pass no
    // longer serve.
    gc = GameController::Instance.get();
    player = engine.FindComponent<engine::physics::FirstPersonController>();
    // Set before the level starts and the alarm is reached; this flag is the only difference
    // between the two passes.
    SaveData::Instance->FootSoundMute = shoes;
    StartLevel(5);
    log.Clear();
    WalkInto("/Levels/L5/Alarm");
    EXPECT_EQ(Active("/SFXController/HouseAlarm"), !shoes);
    EXPECT_EQ(Active("/SFXController/Music"), shoes);
    EXPECT_EQ(session().IsLost(), !shoes);
    // The message is bound next to the check, so it shows either way.
    EXPECT_EQ(Obj("/Canvas/Hud/InstructionPanel/Text")->GetComponent<engine::ui::TextLabel>()->text,
              "Sound Alarm activated due to Feet Sound");
    Seconds(1.1f);
    EXPECT_EQ(Active("/Canvas/LevelFailed"), !shoes);
    // The losing pass has nothing more to show. Only with the shoes is the level still running, so
    // only that pass goes on to win it.
    if (!shoes) {
      EXPECT_EQ(Reason(), "The alarm went off");
      continue;
    }
    Pick("/Levels/L5/Loot/Item1");
    Seconds(1.1f);
    EXPECT_TRUE(Active("/Canvas/LevelComplete"));
  }
}

TEST_F(BurglaryTest, CaughtByAResidentPlaysItsTweenAndLoses) {
  StartLevel(4);
  WalkInto("/Levels/L4/Resident1/CatchZone");
  EXPECT_TRUE(Obj("/Levels/L4/Resident1")->GetComponent<engine::tween::DesignerTween>()->IsPlaying());
  EXPECT_TRUE(Active("/SFXController/HouseAlarm"));
  EXPECT_TRUE(session().IsLost());
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));
  EXPECT_EQ(Reason(), "Caught");
  // A loss does not move the save on to the next level, whereas winning level 1 makes it 2.
  EXPECT_EQ(SaveData::Instance->Level, 1);
}

TEST_F(BurglaryTest, TheEndSequenceDropsAPendingCrowbarOrGasCompletion) {
  StartLevel(2);
  gc->UseCrowBar();
  // Ends the level in the same frame as the swing, well before the quarter second is up. The 1.5 s
  // that follow outlast both the swing and the delay of the result panel.
  gc->CheckQuiteShoes();
  Seconds(1.5f);
  EXPECT_TRUE(Active("/Houses/GateB/Chain"));
  EXPECT_TRUE(Active("/Hands/CrowBar"));  // the hand stays up
  EXPECT_FALSE(Item("/Levels/L2/Loot/Item1")->CanSteal);
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));

  session().Reset();
  SaveData::Instance.reset();
  Load("BurglaryTiny");
  Frames(2);
  // Only gc is fetched again, as nothing in the rest of this test goes through the player pointer.
  gc = GameController::Instance.get();
  StartLevel(4);
  gc->UseGas();
  gc->GetCaughtByPerson();
  // Longer than the five seconds of gassing, so a completion that got through would show:
  // objectives down to 1 and the outline gone.
  Seconds(6);
  EXPECT_EQ(session().Objectives, 2);
  EXPECT_TRUE(Outlined("/Levels/L4/Resident1"));
  EXPECT_FALSE(Active("/Canvas/Hud"));  // the on-foot controls stay hidden
  EXPECT_TRUE(Active("/Canvas/LevelFailed"));
}

TEST_F(BurglaryTest, AWinWithLootPutsTheItemsLeftBackToNormal) {
  SaveData::Instance->Level = 3;  // past the first mission, so the loot is credited
  StartLevel(2);
  gc->UseCrowBar();
  Seconds(0.3f);
  Pick("/Levels/L2/Loot/Item1");
  EXPECT_TRUE(Outlined("/Levels/L2/Loot/Cash"));
  // Counts off the last objective without touching the cash, which leaves an outlined, stealable
  // piece for the win to put back to normal.
  gc->TaskComplete();  // the last objective done some other way
  Seconds(1.1f);
  EXPECT_TRUE(Active("/Canvas/LevelComplete"));
  EXPECT_FALSE(Item("/Levels/L2/Loot/Cash")->CanSteal);
  EXPECT_FALSE(Outlined("/Levels/L2/Loot/Cash"));
  EXPECT_EQ(session().GameState, GamePhase::Idle);
}

TEST_F(BurglaryTest, CaughtInALevelWithoutResidentsWarnsOnceAndStillLoses) {
  StartLevel(5);
  log.Clear();
  gc->GetCaughtByPerson();
  // Level 5 has no resident whose tween could be played. The controller warns about that once and
  // the loss still goes through.
  EXPECT_EQ(log.Count("no resident"), 1);
  EXPECT_TRUE(session().IsLost());
}

// Needs no started level: the light is toggled right after the scene loads, and the second call
// undoes the first.
TEST_F(BurglaryTest, FlashlightButtonTogglesTheLight) {
  gc->OnOffLight();
  EXPECT_TRUE(Active("/Player/Eyes/FlashLight"));
  gc->OnOffLight();
  EXPECT_FALSE(Active("/Player/Eyes/FlashLight"));
}

}  // namespace
