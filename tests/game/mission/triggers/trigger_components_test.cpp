// The generic trigger and scene-script components on a tiny scene: trigger latches, tag
// tests, the invoker's override, sprite cycling, the overhead camera, the tutorial sequence
// and the spinner.
#include "game/mission/triggers/trigger_components.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input_module.h"
#include "engine/render/camera.h"
#include "engine/scene_file/reflect.h"
#include "engine/ui/graphic.h"
#include "game/mission/triggers/scene_scripts.h"
#include "game/state/game_manager_utility.h"
#include "tests/support/game_fixture.h"
#include "tests/support/recording_ads.h"

// Counts the calls that trigger slots make.
class Tally : public engine::Behaviour {
  SW_COMPONENT(Tally)
  int enters = 0;
  int exits = 0;
  void Enter() { ++enters; }
  void Exit() { ++exits; }
  template <class V>
  void Fields(V&) {}
};

namespace {

class TriggersTest : public GameFixture {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      engine::scene_file::RegisterComponent<Tally>().Op("Enter", &Tally::Enter).Op("Exit", &Tally::Exit);
      return true;
    }();
    (void)registered;
    Load("TriggersTiny");
    Frames(2);
    tally = Obj("/Tally")->GetComponent<Tally>();
  }
  void Move(const std::string& body, engine::Vec3 to) {
    Obj(body)->transform.SetPosition(to);
    Frames(3);
  }
  Tally* tally = nullptr;
};

TEST_F(TriggersTest, EnterAndLeaveAlternateWhileBodiesOverlap) {
  Move("/BodyA", {0, 1, 0});
  EXPECT_EQ(tally->enters, 1);
  EXPECT_TRUE(log.Contains("Zone-----Collider  trigger Enter -----BodyA"));
  EXPECT_TRUE(log.Contains("-----Collider  trigger Enter If -----BodyA"));
  Move("/BodyB", {0.5f, 1, 0});  // a second matching body: logged, no second enter
  EXPECT_EQ(tally->enters, 1);
  EXPECT_EQ(log.Count("trigger Enter -----BodyB"), 1);
  Move("/BodyB", {3, 1, -10});  // the first to leave fires the exit
  EXPECT_EQ(tally->exits, 1);
  EXPECT_TRUE(log.Contains("Zone-----Collider  trigger exit -----BodyB"));
  EXPECT_TRUE(log.Contains("-----Collider  trigger exit If-----BodyB"));
  Move("/BodyA", {0, 1, -10});
  EXPECT_EQ(tally->exits, 1);
  Move("/Guard", {0, 1, 0});  // wrong tag: ignored without a log line
  EXPECT_EQ(tally->enters, 1);
  EXPECT_FALSE(log.Contains("-----Guard"));
  Move("/BodyA", {0, 1, 0});
  EXPECT_EQ(tally->enters, 2);
}

TEST_F(TriggersTest, RootTagComparesTheTopOfTheBodysHierarchy) {
  Move("/Carrier", {10, 1, 0});  // its collider child is untagged, the root is "Player"
  EXPECT_EQ(tally->enters, 1);
  Move("/Carrier", {9, 1, -10});
  Move("/Carrier", {0, 1, 0});  // the plain zone compares the collider's own tag
  EXPECT_EQ(tally->enters, 1);
}

TEST_F(TriggersTest, InvokerOverrideCountsAPlayerTwiceWithTheDefaultTag) {
  struct Case {
    const char* zone_body;
    engine::Vec3 at;
    int want;
  };
  const Case cases[] = {
      {"/BodyA", {20, 1, 0}, 2},  // override tag "Player" and the player rule
      {"/Guard", {20, 1, 0}, 0},
      {"/Guard", {30, 1, 0}, 1},  // override tag "Guard"
      {"/BodyB", {30, 1, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone_body) + " at x " + std::to_string(c.at.x));
    const int before = tally->enters;
    const engine::Vec3 home = Obj(c.zone_body)->transform.position();
    Move(c.zone_body, c.at);
    EXPECT_EQ(tally->enters - before, c.want);
    Move(c.zone_body, home);
  }
}

TEST_F(TriggersTest, SwapSpritesCyclesFromTheSecondAndHideHidesItsObject) {
  auto* swap = Obj("/Counter/Swap")->GetComponent<SpriteSwap>();
  auto* image = Obj("/Counter/Picture")->GetComponent<engine::ui::Image>();
  std::string shown;
  for (int i = 0; i < 4; ++i) {
    swap->SwapSprites();
    shown += image->picture;
  }
  EXPECT_EQ(shown, "bcab");
  Obj("/Counter/Hidden")->GetComponent<HideObject>()->Hide();
  EXPECT_FALSE(Active("/Counter/Hidden"));
}

// A panel's enable/disable handler asks the ad layer's facade for the banner through the ad
// seam; with no ad controller in the run it skips the step.
TEST_F(TriggersTest, EnableDisableHandlerBannerCallsReachTheAdFacade) {
  engine::SceneObject* panel = Obj("/Counter/BannerPanel");
  panel->SetActive(true);
  panel->SetActive(false);  // no controller: nothing to reach, nothing breaks
  RecordingAds ads;
  AdLink::Set(&ads);
  panel->SetActive(true);
  panel->SetActive(false);
  panel->GetComponent<EnableDisableEventHandler>()->ShowBanner(-1);
  AdLink::Set(nullptr);
  EXPECT_EQ(ads.calls,
            (std::vector<std::string>{"facade ShowBanner", "facade HideBanner", "facade ShowBanner"}));
}

TEST_F(TriggersTest, OverheadCameraMovesPerFrameWithinItsBoundsAndZooms) {
  auto& input = engine::input::GetInput();
  input.InjectKey("W", true);
  Frames(10);
  input.InjectKey("W", false);
  EXPECT_FLOAT_EQ(Obj("/OverheadCam")->transform.position().y, 24);  // 20 + 5 stopped at 24
  input.InjectKey("A", true);
  Frames(20);
  input.InjectKey("A", false);
  EXPECT_FLOAT_EQ(Obj("/OverheadCam")->transform.position().x, -3);
  auto* controls = Obj("/OverheadCam")->GetComponent<CameraControls>();
  controls->SetMaxPosY(30);
  EXPECT_EQ(controls->MaxPosY(), 30);
  EXPECT_EQ(controls->maxPosY, 30);

  auto* cam = Obj("/OverheadCam")->GetComponent<engine::render::Camera>();
  cam->orthographicSize = 11.5f;
  input.InjectMouseWheel({0, -1});
  Frames(1);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 12);  // clamped to maxSize
}

TEST_F(TriggersTest, OverheadCameraPansAsFarAtAnyFrameRate) {
  auto& input = engine::input::GetInput();
  auto* controls = Obj("/OverheadCam")->GetComponent<CameraControls>();
  Frames(1);
  for (int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    controls->posY = 15;
    input.InjectKey("W", true);
    for (int i = 0; i < fps / 6; ++i) engine.Step(1.0f / static_cast<float>(fps));  // a sixth of a second
    input.InjectKey("W", false);
    EXPECT_NEAR(Obj("/OverheadCam")->transform.position().y, 20, 1e-4);  // 10 steps of 0.5
  }
}

TEST_F(TriggersTest, TutorialStepsOnlyInTurnAndTheLastCountsOneObjective) {
  auto& session = GameManager_Utility::Instance();
  session.GameState = GamePhase::OnMission;
  session.Objectives = 5;
  auto* tut = Obj("/Tutorial")->GetComponent<GameTutorial>();
  EXPECT_TRUE(Active("/Tutorial/Frame"));
  EXPECT_TRUE(Active("/Tutorial/Step1"));
  tut->ShowInstruction(2);  // out of turn
  EXPECT_TRUE(Active("/Tutorial/Step1"));
  tut->ShowInstruction(1);
  EXPECT_FALSE(Active("/Tutorial/Step1"));
  EXPECT_FALSE(Active("/Tutorial/Frame"));
  tut->ShowInstruction(2);  // the next panel is still pending
  Seconds(2.9f);
  EXPECT_FALSE(Active("/Tutorial/Step2"));
  Seconds(0.2f);
  EXPECT_TRUE(Active("/Tutorial/Step2"));
  EXPECT_TRUE(Active("/Tutorial/Frame"));
  tut->ShowInstruction(1);  // again: nothing
  EXPECT_TRUE(Active("/Tutorial/Step2"));
  tut->ShowInstruction(2);
  Seconds(3.1f);
  tut->ShowInstruction(3);
  Seconds(3.1f);
  EXPECT_FALSE(Active("/Tutorial/Step3"));
  EXPECT_FALSE(Active("/Tutorial/Frame"));
  EXPECT_EQ(session.Objectives, 4);
  for (int bad : {0, -1, 4, 2147483647}) tut->ShowInstruction(bad);
  EXPECT_EQ(session.Objectives, 4);
}

TEST_F(TriggersTest, SpinnerKeepsTheOtherAxesAndWrapsAt360) {
  auto* spin = Obj("/Spinner")->GetComponent<ObjectRotator>();
  EXPECT_NEAR(spin->OriginalRotate.x, 10, 1e-3);
  Seconds(1);
  EXPECT_NEAR(spin->rotateDegree, 90 + 1.5f, 1.6f);  // the first frames count too
  spin->rotateDegree = 359;
  Frames(1);
  EXPECT_LT(spin->rotateDegree, 10);
  const engine::Vec3 e = Obj("/Spinner")->transform.local_rotation.ToEuler();
  EXPECT_NEAR(e.x, 10, 0.05);
}

}  // namespace
