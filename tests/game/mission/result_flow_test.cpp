// What the player is told after each result of a mission in the shipped scene, and every way out
// of a lost mission: each button of the failure panel, closing
// it, the hideout computer, the pause menu's Restart and the main menu. Each ends either in a level
// that can be won from the start (getting into the car counts, the items are back) or in a level
// that stays clearly lost and says what to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/fx/minimap.h"
#include "engine/platform/files.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/hideout/computer_script.h"
#include "game/hideout/loot_selection.h"
#include "game/menus/ui_handler.h"
#include "game/mission/game_controller.h"
#include "game/mission/hud/mission_hud.h"
#include "game/mission/mission_debug.h"
#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/game_fixture.h"

namespace {

enum class Way { Ok, Computer, Retry, Bail, MainMenu, PauseRestart };

class ResultFlow : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    engine.SetBuildScenes({"Privacy", "SplashScreen", "Splash", "Home", "Sablewick"});
    Enter();
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }
  void Enter() {
    Load("Sablewick");
    Step(2);
    Obj("/UI/Welcome")->SetActive(false);
  }
  GameController* gc() { return GameController::Instance.get(); }
  std::string Message() {
    return Obj("/UI/Messages/InstructionPanel/Text")->GetComponent<engine::ui::TextLabel>()->text;
  }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
  void Click(const std::string& button) {
    auto* b = Obj(button)->GetComponent<engine::ui::Button>();
    ASSERT_NE(b, nullptr) << button;
    b->Click();
  }
  void UseComputer() {
    ComputerScript* hub = ComputerScript::Instance.get();
    ASSERT_NE(hub, nullptr);
    hub->Show_MainScreen();
    Step(1);
    hub->Close_MainScreen();
    Step(1);
  }
  void Take(const std::string& item) {
    ASSERT_TRUE(Active(item)) << item << " is there to take";
    gc()->StealObject = engine::Ref<engine::SceneObject>(Obj(item));
    gc()->PickStealObject();
  }
  // Mission 1 as the player meets it after the computer is closed: into the car, the house
  // reached, both items taken.
  void PlayToTheWin() {
    ASSERT_TRUE(gc()->level_running());
    const int before = session().Objectives;
    gc()->OpenCloseCarDoor();
    EXPECT_EQ(session().Objectives, before - 1) << "getting into the car counts";
    gc()->OpenCloseCarDoor();
    gc()->TaskComplete();  // the house
    Take("/Levels/L1/Loot/Item1");
    Take("/Levels/L1/Loot/Item2");
    EXPECT_EQ(session().Objectives, 0);
    Seconds(gc()->GameWinDelay + 0.1f);
    EXPECT_TRUE(Active("/UI/LevelComplete"));
  }
};

TEST_F(ResultFlow, EveryWayOutOfALossEndsInAWinnableLevelOrAClearlyLostOne) {
  const struct {
    Way way;
    const char* name;
  } ways[] = {{Way::Ok, "OK"},
              {Way::Computer, "OK, then the computer"},
              {Way::Retry, "Retry"},
              {Way::Bail, "Pay bail"},
              {Way::MainMenu, "Main menu"},
              {Way::PauseRestart, "Pause, Restart"}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    Enter();
    Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(1);
    gc()->OpenCloseCarDoor();  // in: the car objective counted
    gc()->OpenCloseCarDoor();
    gc()->TaskComplete();
    Take("/Levels/L1/Loot/Item1");
    session().GameLoose(1);
    Seconds(gc()->GameLooseDelay + 0.1f);
    ASSERT_TRUE(Active("/UI/LevelFailed"));
    const int coins = SaveData::Instance->Coins;
    switch (w.way) {
      case Way::Ok:
      case Way::Computer:
        Click("/UI/LevelFailed/Box/OkButton");
        Step(2);
        if (w.way == Way::Computer) UseComputer();
        EXPECT_TRUE(session().IsLost());
        EXPECT_FALSE(gc()->level_running()) << "nothing restarted in place";
        EXPECT_FALSE(Active("/Levels/L1/Loot/Item1"));
        EXPECT_EQ(MissionHud::CurrentObjective(), GameController::kLostNextStep);
        EXPECT_TRUE(Active("/UI/ObjectiveCorner/Panel"));
        continue;
      case Way::Retry:
        Click("/UI/LevelFailed/Box/RetryButton");
        Step(3);
        break;
      case Way::Bail:
        Click("/UI/LevelFailed/Box/BailButton");
        Step(3);
        EXPECT_EQ(SaveData::Instance->Coins, coins - 500);
        break;
      case Way::MainMenu:
        Click("/UI/LevelFailed/Box/MenuButton");
        Seconds(5.1f);
        EXPECT_EQ(engine.active_scene().name(), "Home");
        Enter();  // Play
        break;
      case Way::PauseRestart:
        Click("/UI/LevelFailed/Box/OkButton");
        UIHandler::Instance->Pause();
        UIHandler::Instance->Restart();
        Seconds(6.1f);
        Step(2);
        break;
    }
    ASSERT_NE(gc(), nullptr);
    EXPECT_FALSE(session().IsLost());
    EXPECT_EQ(session().GameState, GamePhase::OnMission) << "the chosen mission is kept";
    EXPECT_EQ(session().CurrentLevel, 1);
    Obj("/UI/Welcome")->SetActive(false);
    EXPECT_FALSE(gc()->level_running());
    // The scene says how the mission goes on.
    Step(1);
    EXPECT_EQ(MissionHud::CurrentObjective(), GameController::ChosenNextStep(1));
    EXPECT_TRUE(Active("/UI/ObjectiveCorner/Panel"));
    if (w.way != Way::MainMenu) {
      EXPECT_TRUE(Active("/UI/Messages/InstructionPanel"));
      EXPECT_EQ(Message(), std::string(w.way == Way::Bail ? "Bail paid: 500$. " : "") +
                               "Mission 1 starts again when you close the hideout computer.");
    }
    UseComputer();
    PlayToTheWin();
  }
}

// Keys go to the panel on top: E while the computer is open does not open it afresh from the
// button it covers, and Escape closes the computer instead of pausing the game underneath.
TEST_F(ResultFlow, KeysGoToThePanelOnTop) {
  Obj("/UI/Hud/ComputerButton")->SetActive(true);  // standing at the desk
  Tap("E");
  ASSERT_TRUE(Active("/UI/Computer/Panel"));
  Click("/UI/Computer/Panel/Frame/Main/MissionsEntry");
  Step(1);
  ASSERT_TRUE(Active("/UI/Computer/Panel/Frame/Board"));
  Tap("E");
  EXPECT_TRUE(Active("/UI/Computer/Panel/Frame/Board")) << "the covered Computer button did not act";
  Tap("Escape");
  Step(2);
  EXPECT_FALSE(Active("/UI/Computer/Panel"));
  EXPECT_FALSE(Active("/UI/PauseMenu/Panel"));
  Tap("Escape");
  EXPECT_TRUE(Active("/UI/PauseMenu/Panel")) << "with the computer closed Escape pauses";
}

// The objective line lies under every panel (each panel covers it) and the messages above them.
TEST_F(ResultFlow, TheObjectiveLineLiesUnderEveryPanel) {
  EXPECT_EQ(MissionHud::CurrentObjective(), GameController::kPlateNextStep) << "a new game: no car yet";
  const std::vector<std::string> panels = {
      "/UI/Welcome",     "/UI/PlatePanel",      "/UI/LevelComplete",  "/UI/LootNotComplete",
      "/UI/LevelFailed", "/UI/PauseMenu/Panel", "/UI/Computer/Panel", "/UI/Messages/InstructionPanel"};
  for (const auto& p : panels) Obj(p)->SetActive(true);
  Obj("/UI/ObjectiveCorner/Panel")->SetActive(true);
  std::map<const engine::SceneObject*, int> order;
  int n = 0;
  engine::ui::UiSystem::Current()->ForEachVisible(
      [&](const engine::ui::VisibleElement& e) { order.emplace(e.graphic->scene_object(), n++); });
  const auto corner = order.find(Obj("/UI/ObjectiveCorner/Panel"));
  ASSERT_NE(corner, order.end());
  for (const auto& p : panels) {
    const auto it = order.find(Obj(p));
    ASSERT_NE(it, order.end()) << p;
    EXPECT_GT(it->second, corner->second) << p << " is drawn over the objective line";
  }
}

// A won mission: OK leaves the line pointing home, the next-level action says which mission
// comes and how it starts.
TEST_F(ResultFlow, AfterAWinTheLineSaysWhatComesNext) {
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(1);
  gc()->OpenCloseCarDoor();
  gc()->OpenCloseCarDoor();
  gc()->TaskComplete();
  Take("/Levels/L1/Loot/Item1");
  Take("/Levels/L1/Loot/Item2");
  Seconds(gc()->GameWinDelay + 0.1f);
  ASSERT_TRUE(Active("/UI/LevelComplete"));
  Click("/UI/LevelComplete/Box/OkButton");
  Step(2);
  EXPECT_EQ(MissionHud::CurrentObjective(), GameController::kBoardNextStep)
      << "the first job credits no loot";
  EXPECT_TRUE(Active("/UI/ObjectiveCorner/Panel"));
  // Closing the computer without a new choice does not replay the emptied house.
  UseComputer();
  EXPECT_FALSE(gc()->level_running());
  EXPECT_EQ(MissionHud::CurrentObjective(), GameController::kBoardNextStep);

  Obj("/UI/LevelComplete")->SetActive(true);  // the panel again, as the player had it
  Step(1);
  Click("/UI/LevelComplete/Box/NextButton");
  Step(3);
  EXPECT_EQ(session().CurrentLevel, 2);
  Obj("/UI/Welcome")->SetActive(false);
  Step(1);
  EXPECT_EQ(Message(), "Mission 2 is next: it starts when you close the hideout computer.");
  EXPECT_EQ(MissionHud::CurrentObjective(), GameController::ChosenNextStep(2));
  UseComputer();
  EXPECT_TRUE(gc()->level_running());
  EXPECT_EQ(MissionHud::CurrentObjective(), gc()->Levels[1].Objectives[0].Instruction);
}

// The first job credits no loot: its report says the pieces go on to the next paid job, the
// computer announces nothing to sell, and the next job's report lists them as carried from
// before, not as taken there. Every win points the minimap back to the car.
TEST_F(ResultFlow, TheFirstJobsLootIsCarriedToTheNextPaidJobAndSaidSo) {
  auto report = [&] {
    return Obj("/UI/LevelComplete/Box/Report")->GetComponent<engine::ui::TextLabel>()->text;
  };
  auto* route = Obj("/Minimap/Route")->GetComponent<engine::fx::MinimapRoute>();
  auto marker = [&] {
    ComputerScript::Instance->Show_MainScreen();
    Step(1);
    const bool shown = Active("/UI/Computer/Panel/Frame/Main/SellItemsText");
    ComputerScript::Instance->Close_MainScreen();
    Step(1);
    return shown;
  };
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(1);
  gc()->OpenCloseCarDoor();
  gc()->OpenCloseCarDoor();
  gc()->TaskComplete();
  Take("/Levels/L1/Loot/Item1");
  Take("/Levels/L1/Loot/Item2");
  Seconds(gc()->GameWinDelay + 0.1f);
  ASSERT_TRUE(Active("/UI/LevelComplete"));
  Step(2);
  EXPECT_NE(report().find("Carried to your next paid job"), std::string::npos) << report();
  EXPECT_EQ(route->destination(), Obj("/Car")) << "the way back starts at the car";
  Click("/UI/LevelComplete/Box/OkButton");
  Step(1);
  EXPECT_FALSE(marker()) << "the black market holds nothing yet";

  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(2);
  gc()->OpenCloseCarDoor();
  gc()->OpenCloseCarDoor();
  gc()->TaskComplete();
  Take("/Levels/L2/Loot/Item1");
  Take("/Levels/L2/Loot/Item2");
  Take("/Levels/L2/Loot/Item3");
  Seconds(gc()->GameWinDelay + 0.1f);
  ASSERT_TRUE(Active("/UI/LevelComplete"));
  Step(2);
  const std::string text = report();
  const size_t carried = text.find("Carried from before: ");
  ASSERT_NE(carried, std::string::npos) << text;
  const std::string taken = text.substr(0, carried);
  const auto& names = Obj("/UI/Computer/Panel/Frame/Market")->GetComponent<LootSelection>()->lootDetails;
  EXPECT_EQ(taken.find(names[0].Name), std::string::npos)
      << "mission 1's pieces are not taken here: " << text;
  EXPECT_NE(text.find(names[0].Name, carried), std::string::npos) << text;
  EXPECT_NE(taken.find(names[2].Name), std::string::npos) << text;
  EXPECT_EQ(text.find("Carried to your next paid job"), std::string::npos);
  EXPECT_EQ(SaveData::Instance->StealItemsAmount[0], 1) << "credited now";
  EXPECT_EQ(route->destination(), Obj("/Car"));
  Click("/UI/LevelComplete/Box/OkButton");
  Step(1);
  EXPECT_EQ(MissionHud::CurrentObjective(), GameController::kSellNextStep);
  EXPECT_TRUE(marker()) << "fresh loot waits at the black market";
}

// A paid win is written in one save: the newest level advanced and its loot credited together.
// A write cut off at any point of the win (here failing, as a kill would leave it) keeps both
// or neither on disk, never the loot without the level that would let it be taken again.
TEST_F(ResultFlow, AWinsLevelAndLootReachTheDiskTogether) {
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(testing::Message() << "write " << nth << " of the win fails");
    Enter();
    SaveData::Instance->Level = 2;
    std::fill(SaveData::Instance->StealItemsAmount.begin(), SaveData::Instance->StealItemsAmount.end(), 0);
    Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(2);
    ASSERT_TRUE(SaveLoad::SaveProgress());
    gc()->OpenCloseCarDoor();
    gc()->OpenCloseCarDoor();
    gc()->TaskComplete();
    {
      engine::platform::ScopedFileFault fault({engine::platform::FileStep::Rename, nth, EIO, false});
      Take("/Levels/L2/Loot/Item1");
      Take("/Levels/L2/Loot/Item2");
      Take("/Levels/L2/Loot/Item3");
      Seconds(gc()->GameWinDelay + 0.1f);
      ASSERT_TRUE(Active("/UI/LevelComplete"));
    }
    SaveData disk;
    const std::optional<std::string> text = engine::platform::ReadTextFile(SaveFile());
    ASSERT_TRUE(text && disk.OverwriteFromJson(*text));
    int loot = 0;
    for (int n : disk.StealItemsAmount) loot += n;
    EXPECT_TRUE((disk.Level == 2 && loot == 0) || (disk.Level == 3 && loot == 3))
        << "level " << disk.Level << " with " << loot << " pieces credited";
    Click("/UI/LevelComplete/Box/OkButton");
    Step(1);
  }
}

}  // namespace
