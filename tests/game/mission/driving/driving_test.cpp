// Walking and driving headless: the car door, the car-entry objective, the minimap following
// the player, the number-plate shop, footsteps with and without quiet shoes, and avatar switching.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/fx_types.h"
#include "engine/fx/minimap.h"
#include "engine/input/input_module.h"
#include "engine/physics/first_person_controller.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "engine/render/render_types.h"
#include "engine/scene_file/loader.h"
#include "engine/tween/register_tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/selectable.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_types.h"
#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/data_dir.h"
#include "tests/support/reset.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Like GameFixture, but the engine can be replaced to play a restart of the game on the same
// device (same data folder, fresh process state).
class DrivingTest : public ::testing::Test {
 protected:
  // Clears what an earlier test left in the process and registers the types before the first
  // engine is built. A restart inside a test goes through NewProcess alone, so neither step is
  // repeated there.
  DrivingTest() {
    test_support::ResetProcessState();
    app::RegisterAllTypes();
    NewProcess();
  }
  // The engine goes first, while the process state it ran on still stands; the reset then leaves
  // nothing for the next test.
  ~DrivingTest() override {
    engine_.reset();
    test_support::ResetProcessState();
  }

  // The game started again: a new engine, a fresh session, the saved record not yet loaded.
  void NewProcess() {
    // Dropped explicitly because the assignment below would otherwise build the new engine before
    // destroying the old one, and the two would overlap.
    engine_.reset();
    Progress::ForgetRun();
    engine_ = std::make_unique<engine::Engine>();
    engine::scene_file::InstallLoaders(*engine_, SW_TEST_FIXTURES);
  }
  // Loads the scene and runs its first frame (the controller's start-up).
  void StartScene() {
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneNow("DrivingTiny", &err)) << err;
    Frames(1);
    // Fetched again at every scene start, after the first frame: the pointer from an earlier scene
    // or engine must not be used any more.
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
  }
  // Steps the engine by a fixed 1/60 s, opening a new input frame before each step, so timings in
  // the tests are counted in frames and not by the clock.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine::input::GetInput().BeginFrame();
      engine_->Step(1.0f / 60.0f);
    }
  }
  // The added half rounds to the nearest frame: 0.9 s gives 54 frames even if the float product
  // falls a hair below 54.
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // `frames` frames with the forward key held.
  void WalkForward(int frames) {
    // The first frame is written out because the key has to go in between BeginFrame and Step;
    // Frames then runs the remaining ones, so 10 means ten steps in all. The key is not released
    // here, so W is still down on return.
    engine::input::GetInput().BeginFrame();
    ASSERT_TRUE(engine::input::GetInput().InjectKey("W", true));
    engine_->Step(1.0f / 60.0f);
    Frames(frames - 1);
  }

  // A wrong path fails the test but does not stop it, and null comes back; Active and Comp check
  // for that before using the object.
  SceneObject* Obj(const std::string& path) {
    SceneObject* o = engine_->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // Counts the parents too: an active object under an inactive one is not active here. A path that
  // does not exist also gives false, but Obj has failed the test by then, so a mistyped path
  // cannot satisfy an EXPECT_FALSE.
  bool Active(const std::string& path) {
    SceneObject* o = Obj(path);
    return o && o->active_in_hierarchy();
  }
  template <class T>
  T* Comp(const std::string& path) {
    SceneObject* o = Obj(path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  // The placeholder text lets a missing label show up as a failed comparison instead of a null
  // dereference.
  std::string Text(const std::string& path) {
    auto* label = Comp<engine::ui::TextLabel>(path);
    return label ? label->text : "<no label>";
  }
  // The same button gets the player in and out, so what a press does depends on the presses before
  // it. By its path it lies outside both the Hud and the Drive panel, which are switched on and
  // off in turn.
  void PressDoor() { Comp<engine::ui::Button>("/UI/DoorButton")->Click(); }
  engine::physics::VehicleController* Car() { return Comp<engine::physics::VehicleController>("/Car"); }
  engine::fx::MinimapRoute* Route() { return Comp<engine::fx::MinimapRoute>("/Minimap/Route"); }
  engine::fx::MinimapDisplay* Display() { return Comp<engine::fx::MinimapDisplay>("/Minimap"); }
  engine::audio::AudioSource* Footsteps() { return Comp<engine::audio::AudioSource>("/Player/Footsteps"); }
  engine::physics::FirstPersonController* Walker() {
    return Comp<engine::physics::FirstPersonController>("/Player");
  }
  GameManager_Utility& session() { return GameManager_Utility::Instance(); }
  // The record as the save file holds it now.
  SaveData Saved() {
    // Parsed into a record of its own, so reading the file leaves the running game's
    // SaveData::Instance alone. If the file is missing, the test fails and a default record is
    // returned.
    SaveData loaded;
    auto file = engine::platform::ReadTextFile(data_dir + "/SavedGame.json");
    EXPECT_TRUE(file.has_value());
    if (file) {
      EXPECT_TRUE(loaded.OverwriteFromJson(*file));
    }
    return loaded;
  }

  // Declaration order matters: data_dir is read from data_folder, and the engine, declared later,
  // is destroyed before the folder object.
  const test_support::DataDir data_folder{"test"};
  const std::string data_dir = data_folder.path();
  engine::LogCapture log;
  std::unique_ptr<engine::Engine> engine_;
  // Not owned; set by StartScene and stale after NewProcess until the scene is started again.
  GameController* gc = nullptr;
};

float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
// The remainder takes the short way round the circle: 359 and 1 differ by 358, which wraps to -2,
// a gap of 2 degrees.
float AngleGap(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

TEST_F(DrivingTest, CarDoorTwiceGetsInThenOutAndParksTheCarBesideThePlayer) {
  StartScene();
  engine::physics::VehicleController* car = Car();
  PressDoor();
  EXPECT_TRUE(gc->CarDoorOpen);
  EXPECT_TRUE(car->engine_running());
  EXPECT_TRUE(car->controller_enabled());
  EXPECT_TRUE(car->accepts_input());
  // Low drag lets the car roll while driven; getting out raises it to 5, which is also the value
  // of a car parked at scene start.
  EXPECT_FLOAT_EQ(car->drag(), 0.01f);
  EXPECT_TRUE(Active("/UI/Drive"));
  EXPECT_TRUE(Active("/Car/DriveCamera"));
  EXPECT_FALSE(Active("/UI/Hud"));
  EXPECT_FALSE(Active("/Player"));
  EXPECT_FALSE(Active("/Car/BackTrigger"));

  Frames(30);
  // The car is set moving so that getting out has something to stop. The ASSERT below makes sure
  // it still moves just before the press; otherwise the check for zero velocity would pass on a
  // car that never moved.
  car->SetVelocity({4, 0, 2});
  Frames(2);
  ASSERT_GT(car->velocity().Length(), 1.0f);
  PressDoor();
  EXPECT_FALSE(gc->CarDoorOpen);
  EXPECT_LT(car->velocity().Length(), 1e-4f);
  EXPECT_FLOAT_EQ(car->drag(), 5.0f);
  EXPECT_FALSE(car->controller_enabled());
  EXPECT_FALSE(car->accepts_input());
  EXPECT_FALSE(Active("/UI/Drive"));
  EXPECT_FALSE(Active("/Car/DriveCamera"));
  EXPECT_TRUE(Active("/UI/Hud"));
  EXPECT_TRUE(Active("/Player"));
  EXPECT_TRUE(Active("/Car/BackTrigger"));
  // PlayerPos is a child of the car, so the place to get out follows wherever the car has come to
  // rest.
  SceneObject* pos = Obj("/Car/PlayerPos");
  EXPECT_LT(Distance(Obj("/Player")->transform.position(), pos->transform.position()), 1e-3f);
  EXPECT_LT(AngleGap(Walker()->yaw(), pos->transform.rotation().ToEuler().y), 0.5f);
  // The walking body itself was moved, not just its object: it stays there.
  const Vec3 left_at = pos->transform.position();
  Frames(10);
  EXPECT_LT(FlatDistance(Obj("/Player")->transform.position(), left_at), 0.1f);
}

TEST_F(DrivingTest, GettingInTwiceDuringOneMissionCountsOneObjective) {
  StartScene();
  // The session is put on a mission by hand, with the car not yet entered, before InIt sets up the
  // level's three objectives.
  session().CurrentLevel = 1;
  session().GameState = GamePhase::OnMission;
  session().incar = false;
  gc->InIt();
  ASSERT_EQ(session().Objectives, 3);
  PressDoor();
  EXPECT_EQ(session().Objectives, 2);
  EXPECT_TRUE(session().incar);
  EXPECT_TRUE(Active("/Levels/L1/DriveTo"));
  // On a mission the route leads to the next finish point, not home.
  EXPECT_EQ(Route()->destination(), Obj("/Levels/L1/DriveTo"));
  // Out and in again: the second entry must leave the count at 2, not bring it to 1, and must keep
  // the route on the same finish point.
  PressDoor();
  PressDoor();
  EXPECT_TRUE(gc->CarDoorOpen);
  EXPECT_EQ(session().Objectives, 2);
  EXPECT_EQ(gc->finish_count(), 2);
  EXPECT_EQ(Route()->destination(), Obj("/Levels/L1/DriveTo"));
}

TEST_F(DrivingTest, GettingInWhileIdleRoutesHomeAndTheMinimapFollowsWhoMoves) {
  StartScene();
  ASSERT_EQ(session().GameState, GamePhase::Idle);
  auto* car_cam = Comp<engine::fx::MinimapCamera>("/Car");
  auto* walker_cam = Comp<engine::fx::MinimapCamera>("/Player");
  // On foot the map uses the walker's camera. Each door press must move the route's start and the
  // map's camera together, while the destination stays the hideout.
  EXPECT_EQ(Display()->camera(), walker_cam);
  PressDoor();
  EXPECT_EQ(Route()->destination(), Obj("/Hideout/CarPark"));
  EXPECT_EQ(Route()->start(), Obj("/Car"));
  EXPECT_EQ(Display()->camera(), car_cam);
  EXPECT_FALSE(session().incar);  // no mission, nothing counted
  PressDoor();
  EXPECT_EQ(Route()->start(), Obj("/Player"));
  EXPECT_EQ(Display()->camera(), walker_cam);
  EXPECT_EQ(Route()->destination(), Obj("/Hideout/CarPark"));
}

TEST_F(DrivingTest, NewGameShowsTheDefaultPlate) {
  StartScene();
  EXPECT_EQ(Text("/UI/PlatePanel/Box/Current"), "DMC-4583");
}

TEST_F(DrivingTest, PlateBoughtWithExactlyThePriceIsSavedGivesTheCarAndSurvivesARestart) {
  StartScene();
  // Exactly the price, so the purchase leaves 0; the next test but one coin short covers the other
  // side of the limit.
  SaveData::Instance->Coins = 500;
  gc->EnableNumberPlatePanel();
  EXPECT_TRUE(Active("/UI/PlatePanel"));
  EXPECT_TRUE(Active("/Hideout/PlateCam"));
  EXPECT_FALSE(Active("/UI/Hud"));
  EXPECT_FALSE(Active("/Player"));
  Comp<engine::ui::InputField>("/UI/PlatePanel/Box/Field")->SetText("ZX-1");
  Comp<engine::ui::Button>("/UI/PlatePanel/Box/BuyButton")->Click();

  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_EQ(Text("/UI/PlatePanel/Box/Current"), "ZX-1");
  EXPECT_EQ(Text("/UI/Hud/Coins"), "0$");
  // The purchase is saved in two steps: plate and coins at once, the car only when the panel
  // closes.
  SaveData saved = Saved();
  EXPECT_EQ(saved.NoPlateTxt, "ZX-1");
  EXPECT_EQ(saved.Coins, 0);
  EXPECT_FALSE(saved.GotCar);

  // The two waits bracket the closing delay: after 54 frames the panel is still open, after 12
  // more (1.1 s in all) it has closed and the car is owned.
  Seconds(0.9f);
  EXPECT_TRUE(Active("/UI/PlatePanel"));
  EXPECT_FALSE(SaveData::Instance->GotCar);
  Seconds(0.2f);
  EXPECT_FALSE(Active("/UI/PlatePanel"));
  EXPECT_FALSE(Active("/Hideout/PlateCam"));
  EXPECT_TRUE(Active("/UI/Hud"));
  EXPECT_TRUE(Active("/Player"));
  EXPECT_TRUE(SaveData::Instance->GotCar);
  EXPECT_TRUE(Saved().GotCar);
  EXPECT_EQ(session().Objectives, 0);  // no mission: nothing counted

  // The data folder is kept while the session is dropped, so what the new scene shows has to come
  // from the save file.
  NewProcess();
  StartScene();
  EXPECT_EQ(Text("/UI/PlatePanel/Box/Current"), "ZX-1");
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  // Owning the car parks it at the hideout at every scene start, standing on its wheels there.
  EXPECT_LT(FlatDistance(Obj("/Car")->transform.position(), Obj("/Hideout/CarPark")->transform.position()),
            0.05f);
  EXPECT_TRUE(Active("/Car/BackTrigger"));
  EXPECT_FLOAT_EQ(Car()->drag(), 5.0f);
}

TEST_F(DrivingTest, PlateWithOneCoinTooFewShowsLowCashAndChangesNothing) {
  StartScene();
  SaveData::Instance->Coins = 499;
  // Saved first so that there is a file to compare with; a refused purchase must leave its text
  // unchanged.
  SaveLoad::SaveProgress();
  const std::string file_before = *engine::platform::ReadTextFile(data_dir + "/SavedGame.json");
  gc->EnableNumberPlatePanel();
  Comp<engine::ui::InputField>("/UI/PlatePanel/Box/Field")->SetText("ZX-1");
  Comp<engine::ui::Button>("/UI/PlatePanel/Box/BuyButton")->Click();

  auto* low = Comp<engine::ui::TextLabel>("/UI/PlatePanel/Box/LowCash");
  EXPECT_TRUE(Active("/UI/PlatePanel/Box/LowCash"));
  EXPECT_EQ(low->text, "Low Cash");
  EXPECT_EQ(low->color.r, 1);
  EXPECT_EQ(low->color.g, 0);
  EXPECT_EQ(low->color.b, 0);
  EXPECT_EQ(SaveData::Instance->Coins, 499);
  EXPECT_EQ(SaveData::Instance->NoPlateTxt, "DMC-4583");
  EXPECT_EQ(Text("/UI/PlatePanel/Box/Current"), "DMC-4583");
  EXPECT_EQ(*engine::platform::ReadTextFile(data_dir + "/SavedGame.json"), file_before);
  // Well past the delay of about a second after which a successful purchase closes the panel and
  // gives the car, so a late grant would be caught here.
  Seconds(2);
  EXPECT_TRUE(Active("/UI/PlatePanel"));  // the panel stays open
  EXPECT_FALSE(SaveData::Instance->GotCar);
  EXPECT_FALSE(Active("/UI/PlatePanel/Box/LowCash"));  // the message has faded
}

TEST_F(DrivingTest, QuietShoesOwnedAtSceneStartSilenceTheFootsteps) {
  struct Case {
    const char* name;
    bool quiet_shoes;
    bool playing;
  };
  for (Case c : {Case{"quiet shoes", true, false}, Case{"plain shoes", false, true}}) {
    SCOPED_TRACE(c.name);
    // A fresh process for each case, so the shoes reach the scene through the save file. The
    // plain-shoes case also shows that ten frames of walking are enough to start the footsteps, so
    // silence in the other case means something.
    NewProcess();
    SaveData::Instance = std::make_unique<SaveData>();
    SaveLoad::LoadProgress();
    SaveData::Instance->FootSoundMute = c.quiet_shoes;
    SaveLoad::SaveProgress();
    // The record is dropped again so that StartScene has to load it from the file just written.
    SaveData::Instance.reset();
    StartScene();
    EXPECT_EQ(Walker()->FootSoundMute, c.quiet_shoes);
    WalkForward(10);
    EXPECT_EQ(Footsteps()->isPlaying(), c.playing);
  }
}

TEST_F(DrivingTest, QuietShoesBoughtMidSceneSilenceOnlyFromTheNextSceneStart) {
  StartScene();
  // Changed after the scene has started: the walker holds its own flag, taken at scene start, and
  // keeps sounding until then.
  SaveData::Instance->FootSoundMute = true;
  SaveLoad::SaveProgress();
  EXPECT_FALSE(Walker()->FootSoundMute);
  WalkForward(10);
  EXPECT_TRUE(Footsteps()->isPlaying());

  // The scene is loaded again in the same engine, without a restart of the process.
  StartScene();
  EXPECT_TRUE(Walker()->FootSoundMute);
  WalkForward(10);
  EXPECT_FALSE(Footsteps()->isPlaying());
}

TEST_F(DrivingTest, SwitchPlayerShowsTheChosenAvatarsControlsOnly) {
  StartScene();
  struct Group {
    float alpha;
    bool interactable, blocks;
  };
  struct Case {
    int index;
    // Chooses the way in: through the session or directly on the controller.
    bool via_session;
    Group hud, hud2;
    bool player, player2;
  };
  const Group on{1, true, true}, off{0, false, false};
  // The rows run in order on one scene and build on each other: the invalid indices expect exactly
  // what the switch to 0 left behind.
  const Case cases[] = {
      {1, false, off, on, true, true},   // no avatar was current yet: the first one stays
      {0, true, on, off, true, false},   // the previous avatar is set inactive
      {2, false, on, off, true, false},  // invalid: nothing changes
      {-1, false, on, off, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Emptied for each case, so an error logged for one index is not counted for the next.
    log.Clear();
    if (c.via_session)
      session().SwitchPlayer(c.index, true);
    else
      gc->SwitchPlayer(c.index, true);
    const bool valid = c.index == 0 || c.index == 1;
    // Checks both ways: an index without an avatar must log the error, and a valid one must not.
    EXPECT_EQ(log.Contains("Player at index-> " + std::to_string(c.index) + " does not exist !",
                           engine::LogLevel::Error),
              !valid);
    const std::pair<const char*, Group> groups[] = {{"/UI/Hud", c.hud}, {"/UI/Hud2", c.hud2}};
    for (const auto& [path, want] : groups) {
      SCOPED_TRACE(path);
      auto* g = Comp<engine::ui::CanvasGroup>(path);
      EXPECT_EQ(g->alpha, want.alpha);
      EXPECT_EQ(g->interactable, want.interactable);
      EXPECT_EQ(g->blocks_raycasts, want.blocks);
    }
    EXPECT_EQ(Active("/Player"), c.player);
    EXPECT_EQ(Active("/Player2"), c.player2);
  }
}

}  // namespace
