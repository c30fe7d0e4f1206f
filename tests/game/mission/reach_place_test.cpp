// An objective that asks the player to reach a place counts however the player gets there: on
// foot (getting into the car is then done too) or by car, and the same drive stops the car at
// the same place at 30, 60 and 144 frames a second. The shipped scene, headless.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/first_person_controller.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/ui/graphic.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"
#include "game/state/game_manager_utility.h"
#include "game/state/progress.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/game_fixture.h"

namespace {

class ReachPlace : public GameFixture {
 protected:
  void SetUp() override { engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR); }
  void TearDown() override {
    for (const char* k : {"W", "S", "D"}) Key(k, false);
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  // The scene with a car to drive and mission 1 started.
  void StartMissionOne() {
    Load("Sablewick");
    Step(2);
    SaveData::Instance->GotCar = true;
    SaveLoad::SaveProgress();
    Progress::ForgetRun();
    Load("Sablewick");
    Step(2);
    Obj("/UI/Welcome")->SetActive(false);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(1);
    Step(1);
  }
  std::string Objective() const { return gc->NextStep(); }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
  GameController* gc = nullptr;
};

TEST_F(ReachPlace, WalkingToTheHouseCountsTheCarAndTheDrive) {
  StartMissionOne();
  const int all = session().Objectives;
  EXPECT_EQ(Objective(), gc->Levels[0].Objectives[0].Instruction);
  ASSERT_TRUE(Active("/Levels/L1/DriveTo")) << "the house's place is live from the start";
  auto* walker = Obj("/Player")->GetComponent<engine::physics::FirstPersonController>();
  ASSERT_NE(walker, nullptr);
  walker->Teleport(Obj("/Levels/L1/DriveTo")->transform.position() + engine::Vec3{0, -1.1f, 0},
                   engine::Quat{});
  Step(10);
  EXPECT_EQ(session().Objectives, all - 2) << "the car and the drive both done";
  EXPECT_EQ(Objective(), gc->Levels[0].Objectives[2].Instruction);
  EXPECT_TRUE(Active("/Levels/L1/BackRoom"));
  // Getting into the car later counts nothing more, nor does coming back to the place.
  gc->OpenCloseCarDoor();
  gc->OpenCloseCarDoor();
  gc->ReachObjective(2);
  gc->ReachObjective(4);
  EXPECT_EQ(session().Objectives, all - 2);
}

TEST_F(ReachPlace, TheSameDriveStopsAtTheHouseAtAnyFrameRate) {
  engine::Vec3 stops[3];
  const float rates[] = {30, 60, 144};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(std::to_string(static_cast<int>(rates[r])) + " fps");
    StartMissionOne();
    gc->OpenCloseCarDoor();
    const engine::Vec3 start = Obj("/Car")->transform.position();
    const int left = session().Objectives;
    // Up the road, right, and brake at the house: the level script's drive.
    struct Press {
      const char* key;
      float from, to;
    } presses[] = {{"W", 0, 3.0f}, {"D", 1.0f, 1.4f}, {"S", 3.0f, 4.5f}};
    const float dt = 1.0f / rates[r];
    const int frames = static_cast<int>(std::lround(6.0f / dt));
    for (int i = 0; i < frames; ++i) {
      const float t = static_cast<float>(i) * dt;
      engine::input::GetInput().BeginFrame();
      for (const Press& p : presses) Key(p.key, t >= p.from - 1e-4f && t < p.to - 1e-4f);
      engine.Step(dt);
    }
    stops[r] = Obj("/Car")->transform.position();
    const engine::Vec3 moved = stops[r] - start;
    EXPECT_GT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 20.0f) << "driven up the road";
    EXPECT_EQ(session().Objectives, left - 1) << "the house reached by car";
    EXPECT_EQ(Objective(), gc->Levels[0].Objectives[2].Instruction);
  }
  for (int r = 1; r < 3; ++r) {
    const engine::Vec3 d = stops[r] - stops[0];
    EXPECT_LT(std::sqrt(d.x * d.x + d.z * d.z), 0.5f) << rates[r] << " fps stops elsewhere than 30 fps";
  }
}

}  // namespace
