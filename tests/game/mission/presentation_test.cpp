// The shipped scene as a player meets it: the car after a restart, the engine note, the plate
// field's rules, the flashlight's key and button, the objective kept on screen, and a HUD whose
// pieces never overlap and stay readable at every window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/fx/minimap.h"
#include "engine/input/input_module.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/platform/preference_store.h"
#include "engine/render/block_text.h"
#include "engine/render/scene_lighting.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/menus/pc_settings.h"
#include "game/mission/driving/car_dashboard.h"
#include "game/mission/driving/plate_rules.h"
#include "game/mission/game_controller.h"
#include "game/mission/hud/mission_hud.h"
#include "game/mission/mission_debug.h"
#include "game/mission/night/night_look.h"
#include "game/mission/walk_style.h"
#include "game/state/save_load.h"
#include "tests/game/mission/hud_pieces.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;

class Presentation : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Start();
  }
  void TearDown() override {
    Key("W", false);
    Key("F", false);
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  void Start() {
    Load("Sablewick");
    Step(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
  }
  // The game started again on the same device with `change` made to the saved record first.
  template <class F>
  void RestartWith(F change) {
    change(*SaveData::Instance);
    SaveLoad::SaveProgress();
    Progress::ForgetRun();
    Start();
  }
  template <class T>
  T* Comp(const std::string& path) {
    SceneObject* o = Obj(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  engine::physics::VehicleController* Car() { return Comp<engine::physics::VehicleController>("/Car"); }

  GameController* gc = nullptr;
};

TEST_F(Presentation, CarParkedAfterARestartWithABoughtPlateStandsOnItsWheelsAndDrives) {
  RestartWith([](SaveData& s) { s.GotCar = true; });
  Step(90);  // settles on its springs
  engine::physics::VehicleController* car = Car();
  ASSERT_NE(car, nullptr);
  const engine::Vec3 parked = car->transform().position();
  const engine::Vec3 park = Obj("/Hideout/CarPark")->transform.position();
  // Only the horizontal distance counts here; height is judged apart, by the underside.
  EXPECT_LT(std::hypot(parked.x - park.x, parked.z - park.z), 0.3f);
  // The chassis clears the ground: the body's underside is above the road.
  const float underside = parked.y + car->chassisOffset.y - car->chassisSize.y / 2;
  // chassisOffset leads from the car's origin to the middle of the chassis, and half the height
  // leads down from there. Less than 5 cm of clearance means the car has sunk onto the road.
  EXPECT_GT(underside, park.y + 0.05f);

  // This call works both ways: here it puts the player at the wheel, and the engine test calls it
  // a second time to get out.
  gc->OpenCloseCarDoor();
  // The first frame is run by hand so that the press made after BeginFrame is that frame's input;
  // W then stays down through the 150 steps that follow.
  engine::input::GetInput().BeginFrame();
  Key("W", true);
  engine.Step(1.0f / 60.0f);
  Step(150);
  const engine::Vec3 moved = car->transform().position() - parked;
  EXPECT_GT(std::hypot(moved.x, moved.z), 4.0f) << "the car drives away from the hideout";
  EXPECT_GT(car->speed_kmh(), 10.0f);
}

// The car door answers a player who walks up to the car from any side: 2 m off either
// bumper or either flank shows its button, and a few steps away it is gone again.
TEST_F(Presentation, TheCarDoorAnswersFromAStepOffAnySideOfTheCar) {
  RestartWith([](SaveData& s) { s.GotCar = true; });
  Step(90);
  engine::physics::VehicleController* car = Car();
  MissionDebug* debug = Comp<MissionDebug>("/Debug");
  ASSERT_TRUE(car && debug);
  const engine::Vec3 c = car->transform().position();
  const engine::Vec3 f = car->transform().forward();
  const engine::Vec3 r = car->transform().right();
  const float half_length = car->chassisSize.z / 2, half_width = car->chassisSize.x / 2;
  const struct {
    const char* where;
    float along, across;
    bool shown;
  } spots[] = {
      {"behind the rear bumper", -(half_length + 2.0f), 0, true},
      {"ahead of the front bumper", half_length + 2.0f, 0, true},
      {"off the left flank", 0, -(half_width + 2.0f), true},
      {"off the right flank", 0, half_width + 2.0f, true},
      {"well behind", -(half_length + 6), 0, false},
  };
  for (const auto& spot : spots) {
    SCOPED_TRACE(spot.where);
    debug->PlaceAt("40,40");  // away first, so each spot is a fresh walk-up
    Step(5);
    const engine::Vec3 at = c + f * spot.along + r * spot.across;
    debug->PlaceAt(std::to_string(at.x) + "," + std::to_string(at.z));
    Step(5);
    EXPECT_EQ(Active("/UI/Hud/CarDoorButton"), spot.shown);
  }
}

// Scene data a player notices at once: loot rests on furniture rather than hanging over the
// floor, and nothing solid stands inside the car where it parks.
TEST_F(Presentation, LootRestsOnFurnitureAndNothingStandsInTheParkedCar) {
  engine::physics::PhysicsModule* physics = engine::physics::CurrentPhysics();
  ASSERT_NE(physics, nullptr);
  int items = 0;
  for (const auto& level : Obj("/Levels")->children()) {
    SceneObject* loot = level->FindChild("Loot");
    // A level without a Loot child is passed over; the count after the loop keeps that from hiding
    // a scene with no loot at all.
    if (!loot) continue;
    for (const auto& item : loot->children()) {
      SCOPED_TRACE(level->name + "/" + item->name);
      ++items;
      const engine::Vec3 p = item->transform.position();
      const float half = item->GetComponent<engine::physics::Collider>()->size.y / 2;
      // Straight down from above the item (the loot's own layer left out): the surface below it.
      const auto hit = physics->Raycast(p + engine::Vec3{0, 1, 0}, {0, -1, 0}, 3.0f,
                                        ~engine::physics::LayerBit(item->layer));
      ASSERT_TRUE(hit.has_value());
      // An item centred at 0.90 m with a collider 0.20 m tall has its bottom at 0.80 m, so the
      // surface must lie between 0.77 and 0.83 m.
      EXPECT_NEAR(hit->point.y, p.y - half, 0.03f) << "does not rest on what is below it";
      EXPECT_GT(hit->point.y, 0.3f) << "lies on the floor, not on furniture";
    }
  }
  // Without this the test would pass with nothing checked if the loot were missing or its parent
  // renamed.
  EXPECT_GT(items, 10);

  // Rays along the parked car's length, across its width and height, meet nothing but the car.
  engine::physics::VehicleController* car = Car();
  ASSERT_NE(car, nullptr);
  const engine::Vec3 park = Obj("/Hideout/CarPark")->transform.position();
  // Leaves out the car's whole layer, as its own collider would otherwise stop the rays.
  const uint32_t not_the_car = ~engine::physics::LayerBit(car->scene_object()->layer);
  const float half_length = car->chassisSize.z / 2, half_width = car->chassisSize.x / 2;
  for (int i = 0; i <= 20; ++i)  // every 9 cm across, closer than any post is thick
    for (float y : {0.3f, 0.9f, 1.5f}) {
      // The rays run along world z from the low-z end, centred on the parking spot, so they cover
      // the car's length only while it parks facing along that axis. At i = 0 the ray is on one
      // side, at i = 10 in the middle and at i = 20 on the other side.
      const engine::Vec3 from{park.x - half_width + i * (2 * half_width / 20), y, park.z - half_length};
      const auto hit = physics->Raycast(from, {0, 0, 1}, 2 * half_length, not_the_car);
      // The streamed text is evaluated only when the expectation fails, which is when hit holds a
      // value, so an empty hit is not dereferenced.
      EXPECT_FALSE(hit.has_value()) << "something at " << hit->point.x << ", " << hit->point.y << ", "
                                    << hit->point.z << " stands inside the parked car";
    }
}

TEST_F(Presentation, EngineNoteRisesWithTheRevolutionsAndStopsOnGettingOut) {
  RestartWith([](SaveData& s) { s.GotCar = true; });
  Step(60);
  auto* sound = Comp<engine::audio::AudioSource>("/Car/EngineSound");
  ASSERT_NE(sound, nullptr);
  gc->OpenCloseCarDoor();
  Step(2);
  EXPECT_TRUE(sound->isPlaying());
  // Taken at a standstill before W goes down; the rise is measured against it, so the test does
  // not depend on the idle pitch that the scene sets.
  const float idle_pitch = sound->pitch;
  engine::input::GetInput().BeginFrame();
  Key("W", true);
  engine.Step(1.0f / 60.0f);
  Step(90);
  EXPECT_GT(sound->pitch, idle_pitch + 0.1f);
  EXPECT_GT(sound->volume, 0.22f);
  Key("W", false);
  // The headlights key works while driving.
  ASSERT_FALSE(Active("/Car/HeadLamps"));
  Tap("H");
  EXPECT_TRUE(Active("/Car/HeadLamps"));
  Tap("H");
  EXPECT_FALSE(Active("/Car/HeadLamps"));
  gc->OpenCloseCarDoor();
  Step(1);
  EXPECT_FALSE(Car()->engine_running());
  EXPECT_FALSE(sound->isPlaying());
  // The lamps were switched off before getting out, so a key that still worked from here would
  // light them and fail the check.
  Tap("H");
  EXPECT_FALSE(Active("/Car/HeadLamps")) << "not from outside the car";
}

TEST_F(Presentation, MissionsFadeToNightAndTheHideoutIsInDaylight) {
  auto* lighting = Comp<engine::render::SceneLighting>("/World/Lighting");
  auto* look = Comp<NightLook>("/World/Lighting");
  ASSERT_TRUE(lighting && look);
  EXPECT_FLOAT_EQ(lighting->settings.ambient, look->day.ambient);
  Obj("/UI/Welcome")->SetActive(false);
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(1);
  // Halfway through the blend the ambient light must lie strictly between the two looks, which a
  // sudden switch to night would fail.
  Seconds(look->blendSeconds * 0.5f);
  EXPECT_LT(lighting->settings.ambient, look->day.ambient);
  EXPECT_GT(lighting->settings.ambient, look->night.ambient);
  // Adds up to 1.1 times the blend time, a little past its end, so the night values must be
  // reached exactly.
  Seconds(look->blendSeconds * 0.6f);
  EXPECT_FLOAT_EQ(lighting->settings.ambient, look->night.ambient);
  EXPECT_FLOAT_EQ(lighting->settings.skyColor.b, look->night.skyColor.b);
  // The phase is set directly, without playing a mission to its end, and the look has to follow it
  // back to day.
  GameManager_Utility::Instance().GameState = GamePhase::Idle;  // a won mission with loot
  Seconds(look->blendSeconds + 0.1f);
  EXPECT_FLOAT_EQ(lighting->settings.ambient, look->day.ambient);
  // Broken blend factors give one of the two looks, never garbage.
  EXPECT_FLOAT_EQ(NightLook::Blend(look->day, look->night, NAN).ambient, look->day.ambient);
  // A factor of 7 acts as 1 and gives full night, while NaN acts as 0 and gives full day.
  EXPECT_FLOAT_EQ(NightLook::Blend(look->day, look->night, 7).ambient, look->night.ambient);
}

// Needs no scene: a dashboard with its default settings turns a speed into a gear and revolutions.
TEST(CarDashboardReading, GearAndRevolutionsFollowTheSpeed) {
  CarDashboard dash;  // gears top out at 20, 40, 65, 90, 120 km/h
  struct Case {
    float kmh;
    int gear;
    const char* name;
  };
  // A gear's top speed still belongs to it: 20 stays in first and 21 is second. 0.2 is too slow to
  // leave neutral, a negative speed is reverse, 400 stays in the last gear and NaN reads as
  // neutral.
  for (const Case& c :
       {Case{0, 0, "N"}, Case{0.2f, 0, "N"}, Case{-6, -1, "R"}, Case{10, 1, "1"}, Case{20, 1, "1"},
        Case{21, 2, "2"}, Case{100, 5, "5"}, Case{400, 5, "5"}, Case{NAN, 0, "N"}}) {
    SCOPED_TRACE(c.kmh);
    const CarDashboard::Reading r = dash.Read(c.kmh);
    EXPECT_EQ(r.gear, c.gear);
    EXPECT_EQ(CarDashboard::GearName(r.gear), c.name);
    // These bounds hold in neutral and reverse too, and since a comparison with NaN is false, they
    // also catch revolutions that are not a number for the NaN speed.
    EXPECT_GE(r.rpm, dash.idleRpm);
    EXPECT_LE(r.rpm, dash.redlineRpm);
  }
  // Within a gear the engine revs up; changing up drops the revolutions.
  EXPECT_LT(dash.Read(5).rpm, dash.Read(18).rpm);
  // 19 is near the top of first gear and 22 is just into second, so the faster speed turns the
  // engine more slowly.
  EXPECT_GT(dash.Read(19).rpm, dash.Read(22).rpm);
  EXPECT_FLOAT_EQ(dash.Read(400).rpm, dash.redlineRpm);
}

TEST_F(Presentation, PlateFieldTakesOnlyPlateCharactersAndBuysOnlyWhenSomethingIsTyped) {
  // Enough for the plate, which costs 500: the balance must stay at 2000 after a refused sale and
  // be 1500 after the real one.
  SaveData::Instance->Coins = 2000;
  gc->EnableNumberPlatePanel();
  Step(1);
  auto* field = Comp<engine::ui::InputField>("/UI/PlatePanel/Box/Field");
  auto* buy = Comp<engine::ui::Button>("/UI/PlatePanel/Box/BuyButton");
  ASSERT_TRUE(field && buy);
  struct Case {
    const char* typed;
    const char* kept;
    bool buyable;
  };
  // Letters are raised to capitals, hyphens and spaces stay, slashes, dots, percent signs and
  // invalid bytes are dropped, and the text is cut at eight characters. So x/../y%s becomes XYS,
  // and three spaces are kept but cannot be bought.
  for (const Case& c :
       {Case{"", "", false}, Case{"   ", "   ", false}, Case{"ab-12", "AB-12", true},
        Case{"x/../y%s", "XYS", true}, Case{"\xff\xfe", "", false}, Case{"TOOLONGPLATE", "TOOLONGP", true}}) {
    SCOPED_TRACE(c.typed);
    field->SetText(c.typed);  // checked at once: a click on Buy in the same frame sees the rule
    EXPECT_EQ(field->text(), c.kept);
    EXPECT_EQ(buy->interactable, c.buyable);
  }
  field->SetText("");
  Step(1);
  buy->Click();
  EXPECT_EQ(SaveData::Instance->Coins, 2000) << "a blank plate is not sold";

  // Return buys just as the button does, and the saved plate is the field's corrected text, SW 77,
  // not the lower-case text that was set.
  field->SetText("sw 77");
  Step(1);
  Tap("Return");
  EXPECT_EQ(SaveData::Instance->NoPlateTxt, "SW 77");
  EXPECT_EQ(SaveData::Instance->Coins, 1500);
  Step(1);
  for (const char* plate : {"/Car/Plate/Letters", "/Car/FrontPlate/Letters"})
    EXPECT_EQ(Comp<engine::render::BlockText>(plate)->text, "SW 77") << plate;
  // The panel stays up for a moment after a sale, so the test waits before expecting it gone.
  Seconds(1.2f);
  EXPECT_FALSE(Active("/UI/PlatePanel"));

  gc->EnableNumberPlatePanel();
  Step(1);
  Tap("Escape");
  EXPECT_FALSE(Active("/UI/PlatePanel"));
  // Closing the panel must also undo the switch to the plate's view: its camera goes off and the
  // player comes back.
  EXPECT_FALSE(Active("/Hideout/PlateCam"));
  EXPECT_TRUE(Active("/Player"));
  EXPECT_FALSE(Active("/UI/PauseMenu/Panel")) << "Escape closes the plate panel only";
  Tap("Escape");  // with the panel gone, Escape pauses again
  EXPECT_TRUE(Active("/UI/PauseMenu/Panel"));
  Tap("Escape");
  EXPECT_FALSE(Active("/UI/PauseMenu/Panel"));
}

TEST_F(Presentation, FlashlightKeyAndButtonEachSwitchItOnAndOff) {
  RestartWith([](SaveData& s) { s.GotFlash = true; });
  ASSERT_TRUE(Active("/UI/Hud/FlashLightButton"));
  SceneObject* light = gc->FlashLight.get();
  ASSERT_NE(light, nullptr);
  // Asks for the state in the hierarchy, so a light whose own flag is on under an inactive parent
  // counts as off.
  ASSERT_FALSE(light->active_in_hierarchy());
  Tap("F");
  EXPECT_TRUE(light->active_in_hierarchy());
  Tap("F");
  EXPECT_FALSE(light->active_in_hierarchy());
  auto* button = Comp<engine::ui::Button>("/UI/Hud/FlashLightButton");
  button->Click();
  Step(1);
  EXPECT_TRUE(light->active_in_hierarchy());
  button->Click();
  Step(1);
  EXPECT_FALSE(light->active_in_hierarchy());
}

TEST_F(Presentation, CurrentObjectiveStaysInTheCornerAndItsKeyShowsItAgain) {
  Obj("/UI/Welcome")->SetActive(false);
  // ChooseLevel counts from 1 while Levels counts from 0, so level 1 is Levels[0] below.
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(1);
  Step(1);
  const std::string first = gc->Levels[0].Objectives[0].Instruction;
  EXPECT_TRUE(Active("/UI/ObjectiveCorner/Panel"));
  EXPECT_EQ(Comp<engine::ui::TextLabel>("/UI/ObjectiveCorner/Panel/Text")->text, first);
  // The message panel's background fades out with its text, never staying behind it.
  auto* message = Comp<engine::ui::TextLabel>("/UI/Messages/InstructionPanel/Text");
  auto* backdrop = Comp<engine::ui::Image>("/UI/Messages/InstructionPanel");
  ASSERT_TRUE(message && backdrop);
  bool faded_part_way = false;
  // Ends as soon as the panel is hidden, and after 300 steps at most, so a message that never
  // fades fails the later checks instead of hanging the test.
  for (int i = 0; i < 300 && Active("/UI/Messages/InstructionPanel"); ++i) {
    const float text_before = message->alpha();  // the backdrop follows within a frame
    Step(1);
    // The backdrop may show the text's strength from before or after this step, so the greater of
    // the two is the limit. If the text falls from 0.50 to 0.45, a backdrop at 0.50 passes and one
    // at 0.60 fails.
    EXPECT_LE(backdrop->alpha(), std::max(text_before, message->alpha()) + 0.01f);
    // One step seen between these strengths is enough to show a gradual fade; a message that
    // vanished at once would skip the range.
    if (message->alpha() > 0.1f && message->alpha() < 0.6f) faded_part_way = true;
  }
  EXPECT_TRUE(faded_part_way) << "the message fades rather than vanishing";
  Seconds(5);
  EXPECT_FALSE(Active("/UI/Messages/InstructionPanel"));
  EXPECT_TRUE(Active("/UI/ObjectiveCorner/Panel")) << "the corner stays after the message fades";
  Tap("O");
  EXPECT_TRUE(Active("/UI/Messages/InstructionPanel"));
  // Moves the mission on to its second objective, and the corner has one step to follow.
  gc->TaskComplete();
  Step(1);
  EXPECT_EQ(Comp<engine::ui::TextLabel>("/UI/ObjectiveCorner/Panel/Text")->text,
            gc->Levels[0].Objectives[1].Instruction);
}

// A loss leaves the clock and the info button where they are and lets the alarm's message run
// its full time; a win puts the clock and the info button away and its message (the cue to go
// home and sell) stays for its whole time, drawn above the result panel's shade and beside its box.
TEST_F(Presentation, ResultPanelsLeaveTheMessagesTheirWholeTime) {
  Obj("/UI/Welcome")->SetActive(false);
  auto* message = Comp<engine::ui::TextLabel>("/UI/Messages/InstructionPanel/Text");
  int timed = 0;
  for (size_t i = 0; i < gc->Levels.size() && !timed; ++i)
    if (gc->Levels[i].isTimeBased) timed = static_cast<int>(i) + 1;
  ASSERT_GT(timed, 0);
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(timed);
  Step(1);
  ASSERT_TRUE(Active("/UI/Messages/Timer"));
  ASSERT_TRUE(Active("/UI/Hud/InfoButton"));
  // The alarm mat without quiet shoes: its message, then the loss.
  gc->ShowInstructionHouseAlarm();
  gc->CheckQuiteShoes();
  Seconds(gc->GameLooseDelay + 0.2f);
  ASSERT_TRUE(Active("/UI/LevelFailed"));
  EXPECT_TRUE(Active("/UI/Messages/Timer")) << "a loss keeps the clock";
  EXPECT_TRUE(Active("/UI/Hud/InfoButton"));
  EXPECT_FALSE(Active("/UI/ObjectiveCorner/Panel"));
  Seconds(3.3f - gc->GameLooseDelay - 0.2f);
  EXPECT_TRUE(Active("/UI/Messages/InstructionPanel")) << "3.3 s into the alarm's 3.6 s";
  EXPECT_EQ(message->text, "Sound Alarm activated due to Feet Sound");
  Seconds(0.5f);
  EXPECT_FALSE(Active("/UI/Messages/InstructionPanel"));

  // A won mission with loot, in a fresh scene.
  RestartWith([](SaveData& s) { s.Level = 2; });
  message = Comp<engine::ui::TextLabel>("/UI/Messages/InstructionPanel/Text");
  Obj("/UI/Welcome")->SetActive(false);
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(2);
  GameManager_Utility& session = GameManager_Utility::Instance();
  session.ItemList.push_back(PickedItem{0});
  session.Objectives = 1;
  gc->TaskComplete();
  Seconds(gc->GameWinDelay + 0.05f);
  ASSERT_TRUE(Active("/UI/LevelComplete"));
  EXPECT_FALSE(Active("/UI/Messages/Timer"));
  EXPECT_FALSE(Active("/UI/Hud/InfoButton"));
  EXPECT_EQ(message->text, "Get your car and go to house to sell items");
  Seconds(3.3f);
  EXPECT_TRUE(Active("/UI/Messages/InstructionPanel")) << "the win's message keeps its 3 s";
  EXPECT_GT(message->alpha(), 0.5f);
  // Drawn after the panel's shade, so the shade never dims it.
  int shade = -1, panel = -1, n = 0;
  engine::ui::UiSystem::Current()->ForEachVisible([&](const engine::ui::VisibleElement& e) {
    if (e.graphic->scene_object() == Obj("/UI/LevelComplete")) shade = n;
    if (e.graphic->scene_object() == Obj("/UI/Messages/InstructionPanel")) panel = n;
    ++n;
  });
  ASSERT_GE(shade, 0);
  EXPECT_GT(panel, shade);
  Seconds(0.5f);
  EXPECT_FALSE(Active("/UI/Messages/InstructionPanel"));
}

// The messages and the clock sit beside every result box at every window size.
TEST_F(Presentation, MessagesAndClockNeverOverlapAResultBox) {
  const std::vector<std::string> messages = {"/UI/Messages/InstructionPanel", "/UI/Messages/Timer"};
  struct Size {
    int w, h;
  };
  for (Size s : {Size{800, 600}, Size{1024, 768}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    engine::ui::UiSystem::Current()->SetScreenSize({static_cast<float>(s.w), static_cast<float>(s.h)});
    for (const char* box : {"/UI/LevelComplete/Box", "/UI/LootNotComplete/Box", "/UI/LevelFailed/Box"})
      for (const auto& m : messages) {
        const engine::ui::Rect a = engine::ui::ComputeLayout(*Obj(box)).ScreenBox();
        const engine::ui::Rect b = engine::ui::ComputeLayout(*Obj(m)).ScreenBox();
        const bool apart =
            a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
        EXPECT_TRUE(apart) << m << " overlaps " << box;
      }
  }
}

TEST_F(Presentation, KeyHintsOnTheHudFollowARebinding) {
  // A reference to the live map that the whole game reads, not a copy, so the rebinding below
  // reaches the label.
  engine::input::ActionMap& map = engine::input::GetInput().Actions();
  const std::string label = "/UI/Hud/FlashLightButton/Label";
  Obj("/UI/Hud/FlashLightButton")->SetActive(true);  // as once the flashlight is bought
  EXPECT_EQ(Comp<engine::ui::TextLabel>(label)->text, "Flashlight [F]");
  map.ApplyBindings("Flashlight=L");
  // Hiding and showing the label makes it write its text again with the new key.
  Obj(label)->SetActive(false);
  Obj(label)->SetActive(true);
  EXPECT_EQ(Comp<engine::ui::TextLabel>(label)->text, "Flashlight [L]");
  // TearDown does not restore bindings, so the defaults are put back here for the tests that
  // follow.
  map = engine::input::ActionMap::Defaults();
}

// The keys a walking player uses at once never drive two of these actions (C once meant both
// crouch and the crowbar).
TEST_F(Presentation, OnFootActionsHaveKeysOfTheirOwn) {
  const engine::input::ActionMap& map = engine::input::GetInput().Actions();
  // Maps each key to the first action found using it.
  std::map<std::string, std::string> owner;
  for (const char* action : {"Interact", "Flashlight", "CarDoor", "Objective", "Sprint", "Crouch", "OpenDoor",
                             "CrowBar", "LockPick", "Gas", "Pause"}) {
    const auto* parts = map.FindButton(action);
    ASSERT_NE(parts, nullptr) << action;
    for (const auto& p : *parts) {
      // Gamepad names are left out, while every other bound name must be unique across these
      // actions.
      if (p.key.starts_with("Pad")) continue;
      // emplace leaves an existing entry alone, so when fresh is false, it->second still names the
      // first owner and the message can give both actions.
      const auto [it, fresh] = owner.emplace(p.key, action);
      EXPECT_TRUE(fresh) << p.key << " drives both " << it->second << " and " << action;
    }
  }
}

TEST_F(Presentation, SprintIsFasterAndCrouchIsSlowerAndLower) {
  Obj("/UI/Welcome")->SetActive(false);
  SceneObject* player = Obj("/Player");
  const float eye_y = Obj("/Player/Eyes")->transform.local_position.y;
  // Returns the horizontal distance walked in 30 steps, one run by hand and 29 more, with the
  // modifier held if there is one. The keys are then released for 20 steps so that the next
  // measurement starts from rest.
  auto distance_with = [&](const char* modifier) {
    const engine::Vec3 from = player->transform.position();
    engine::input::GetInput().BeginFrame();
    if (modifier) Key(modifier, true);
    Key("W", true);
    engine.Step(1.0f / 60.0f);
    Step(29);
    const engine::Vec3 d = player->transform.position() - from;
    Key("W", false);
    if (modifier) Key(modifier, false);
    Step(20);
    return std::hypot(d.x, d.z);
  };
  const float walk = distance_with(nullptr);
  const float sprint = distance_with("LeftShift");
  EXPECT_GT(walk, 0.5f);
  // Compared with the walk measured in this same run, so the test holds whatever walking speed the
  // scene sets.
  EXPECT_GT(sprint, walk * 1.3f);
  // Crouching: slower, the eyes lower while the key is held, back up after.
  engine::input::GetInput().BeginFrame();
  Key("LeftControl", true);
  engine.Step(1.0f / 60.0f);
  Step(30);
  // The local height is relative to the player, so a slope underfoot does not count as crouching.
  EXPECT_LT(Obj("/Player/Eyes")->transform.local_position.y, eye_y - 0.4f);
  Key("LeftControl", false);
  Step(30);
  EXPECT_NEAR(Obj("/Player/Eyes")->transform.local_position.y, eye_y, 1e-3f);
  const float crouch = distance_with("LeftControl");
  EXPECT_LT(crouch, walk * 0.7f);
  EXPECT_GT(crouch, 0.1f);
}

// The player's choices: a press flips crouch (and sprint) when toggling is chosen, and the eyes
// bob while walking unless head bob is off.
TEST_F(Presentation, ToggledCrouchAndHeadBobFollowTheSettings) {
  // Starts from the default choices whatever an earlier test stored; the reset at the end keeps
  // this test's choices from the next one.
  engine::platform::ResetPreferences();
  Obj("/UI/Welcome")->SetActive(false);
  auto* style = Obj("/Player")->GetComponent<WalkStyle>();
  ASSERT_NE(style, nullptr);
  engine::SceneObject* eyes = Obj("/Player/Eyes");
  const float eye_y = eyes->transform.local_position.y;
  PcSettings::SetCrouchToggle(true);
  // The setting has to reach the live component at once, without reloading the scene.
  EXPECT_TRUE(style->crouchToggle);
  Tap("LeftControl");
  Step(30);
  EXPECT_EQ(style->pace(), WalkStyle::Pace::Crouch) << "stays down after the key is let go";
  EXPECT_LT(eyes->transform.local_position.y, eye_y - 0.4f);
  Tap("LeftControl");
  Step(30);
  EXPECT_EQ(style->pace(), WalkStyle::Pace::Walk);

  // Returns the greatest distance of the eyes from their resting height during a walk, then checks
  // that they settle back. This lets the same walk be measured with the bob on and off.
  auto bob_while_walking = [&] {
    engine::input::GetInput().BeginFrame();
    Key("W", true);
    float most = 0;
    for (int i = 0; i < 60; ++i) {
      Step(1);
      // The first 16 of the 60 steps are left out, so that only steady walking is measured.
      if (i > 15) most = std::max(most, std::fabs(eyes->transform.local_position.y - eye_y));
    }
    Key("W", false);
    Step(40);
    EXPECT_NEAR(eyes->transform.local_position.y, eye_y, 1e-3f) << "level again once stopped";
    return most;
  };
  EXPECT_GT(bob_while_walking(), 0.015f);
  PcSettings::SetHeadBob(false);
  // The limit is a tenth of a millimetre rather than zero, which leaves room for rounding.
  EXPECT_LT(bob_while_walking(), 1e-4f);
  engine::platform::ResetPreferences();
}

// ---- layout and contrast

double Luminance(engine::Color c) {
  // Turns an sRGB channel into linear light, clamped to 0..1 first. A channel of 0.5 gives about
  // 0.21, so averaging the raw values would overrate dark colours.
  auto lin = [](float v) {
    double s = std::clamp(static_cast<double>(v), 0.0, 1.0);
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so white gives 1 and black 0. Alpha is ignored, so translucent
  // colours must go through Over first.
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
// The WCAG contrast ratio, the same in either order of colours: 1 for equal colours and 21 for
// black on white, from 1.05 / 0.05.
double Contrast(engine::Color a, engine::Color b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
engine::Color Over(engine::Color top, engine::Color below) {
  const float a = top.a;
  return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

TEST_F(Presentation, MessageTextIsLegibleOnItsPanelOverAnyScene) {
  struct Case {
    const char* text;
    const char* panel;
    engine::Color colour;  // what the text is drawn in
  };
  auto colour_of = [&](const char* path) { return Comp<engine::ui::TextLabel>(path)->color; };
  // The instruction colour is the one the controller shows messages in.
  gc->ShowInstructionHouse();
  Step(30);
  engine::Color instruction = colour_of("/UI/Messages/InstructionPanel/Text");
  // The message may be part-way through a fade when it is read, so its colour is judged at full
  // strength.
  instruction.a = 1;
  const MissionHud* hud = Comp<MissionHud>("/UI/ObjectiveCorner");
  ASSERT_NE(hud, nullptr);
  for (const Case& c :
       {Case{"/UI/Messages/InstructionPanel/Text", "/UI/Messages/InstructionPanel", instruction},
        Case{"/UI/ObjectiveCorner/Panel/Text", "/UI/ObjectiveCorner/Panel",
             colour_of("/UI/ObjectiveCorner/Panel/Text")},
        Case{"/UI/Hud/Help", "/UI/Hud/Help", colour_of("/UI/Hud/Help")},
        Case{"/UI/Drive/Help", "/UI/Drive/Help", colour_of("/UI/Drive/Help")}}) {
    SCOPED_TRACE(c.text);
    engine::Color panel = Comp<engine::ui::Image>(c.panel)->color;
    // The message panel fades with its text: judged at the strength it has under full text.
    if (c.panel == std::string("/UI/Messages/InstructionPanel")) panel.a = hud->panelAlpha;
    // Black and white are the extremes that can lie behind a panel, and the light blue is a
    // coloured case between them. The text is laid over the panel already mixed with the scene,
    // and 4.5 is the WCAG minimum for normal text.
    for (engine::Color scene :
         {engine::Color{0, 0, 0, 1}, engine::Color{1, 1, 1, 1}, engine::Color{0.56f, 0.74f, 0.92f, 1}})
      EXPECT_GE(Contrast(Over(c.colour, Over(panel, scene)), Over(panel, scene)), 4.5);
  }
}

TEST_F(Presentation, HudPiecesNeverOverlapAndStayOnScreenFrom800x600To2560x1440) {
  // Everything that can be on screen together during a mission, shown at once.
  const std::vector<std::string>& pieces = MissionHudPieces();
  const std::vector<std::string> driving = {"/UI/Drive/Dash",     "/UI/Drive/GetOutButton",
                                            "/UI/Drive/Help",     "/UI/Messages/InstructionPanel",
                                            "/UI/Messages/Timer", "/UI/ObjectiveCorner/Panel"};
  for (const auto& p : pieces) Obj(p)->SetActive(true);
  Obj("/UI/Hud/PlateShopButton")->SetActive(true);
  Obj("/UI/Drive")->SetActive(true);
  auto* minimap = Comp<engine::fx::MinimapDisplay>("/Minimap");
  ASSERT_NE(minimap, nullptr);
  struct Size {
    int w, h;
  };
  for (Size s : {Size{800, 600}, Size{1024, 768}, Size{1280, 720}, Size{1366, 768}, Size{1920, 1080},
                 Size{1920, 1200}, Size{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    engine::ui::UiSystem::Current()->SetScreenSize({static_cast<float>(s.w), static_cast<float>(s.h)});
    const auto m = minimap->RectIn(s.w, s.h);
    const engine::ui::Rect map{{static_cast<float>(m.x), static_cast<float>(m.y)},
                               {static_cast<float>(m.x + m.width), static_cast<float>(m.y + m.height)}};
    // A tool's line of what to buy, above its button, stays on screen too.
    for (const char* tool : {"CrowBarButton", "LockPickButton", "GasButton"}) {
      SceneObject* needs = Obj(std::string("/UI/Hud/Tools/") + tool + "/Needs");
      needs->SetActive(true);
      const engine::ui::Rect a = engine::ui::ComputeLayout(*needs).ScreenBox();
      EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= s.w && a.max.y <= s.h) << tool << " needs";
      needs->SetActive(false);
    }
    for (const auto* set : {&pieces, &driving}) {
      std::vector<std::pair<std::string, engine::ui::Rect>> boxes{{"minimap", map}};
      for (const auto& p : *set) boxes.emplace_back(p, engine::ui::ComputeLayout(*Obj(p)).ScreenBox());
      if (set == &pieces)
        boxes.emplace_back("/UI/Hud/PlateShopButton",
                           engine::ui::ComputeLayout(*Obj("/UI/Hud/PlateShopButton")).ScreenBox());
      for (size_t i = 0; i < boxes.size(); ++i) {
        const engine::ui::Rect& a = boxes[i].second;
        EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= s.w && a.max.y <= s.h) << boxes[i].first;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
          const engine::ui::Rect& b = boxes[j].second;
          const bool apart =
              a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
          EXPECT_TRUE(apart) << boxes[i].first << " overlaps " << boxes[j].first;
        }
      }
    }
  }
}

}  // namespace
