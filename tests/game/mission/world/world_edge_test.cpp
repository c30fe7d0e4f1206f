// The town has edges: a wall with woods behind it (`/World/Edge`) runs round it, inside the
// drawn ground. Driven flat out at it from every side, straight and at a slant, and walked into,
// neither the car nor the walking player gets past it or off the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/physics/first_person_controller.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/render/shape.h"
#include "game/mission/game_controller.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class WorldEdge : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Step(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    Obj("/UI/Welcome")->SetActive(false);
    // The walls' lines, from the scene: north and south run along x, east and west along z.
    for (const char* side : {"North", "South", "East", "West"})
      ASSERT_NE(Obj(std::string("/World/Edge/") + side), nullptr);
    north = Obj("/World/Edge/North")->transform.position().z;
    south = Obj("/World/Edge/South")->transform.position().z;
    east = Obj("/World/Edge/East")->transform.position().x;
    west = Obj("/World/Edge/West")->transform.position().x;
    car = Obj("/Car")->GetComponent<engine::physics::VehicleController>();
    walker = Obj("/Player")->GetComponent<engine::physics::FirstPersonController>();
    ASSERT_TRUE(car && walker);
  }
  void TearDown() override {
    for (const char* key : {"W", "A", "D"}) Key(key, false);
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }

  bool InsideWalls(Vec3 p) const { return p.x > west && p.x < east && p.z > south && p.z < north; }
  // On the drawn ground, neither below it nor up on anything (the car's centre and the walker's
  // feet stay under 2.5 m: there is nothing higher to stand on in the town).
  bool OnGround(Vec3 p) {
    SceneObject* ground = Obj("/World/Ground");
    auto* shape = ground->GetComponent<engine::render::Shape>();
    const Vec3 c = ground->transform.position();
    // A plane's mesh is 10 by 10 units before its size.
    const float half_x = shape->size.x * 5, half_z = shape->size.z * 5;
    return std::fabs(p.x - c.x) < half_x && std::fabs(p.z - c.z) < half_z && p.y > c.y - 0.5f &&
           p.y < c.y + 2.5f;
  }

  // Holds the keys for `seconds` of frames at `fps`, checking every frame that `who` stays in;
  // returns the first place it was out, or an empty string.
  template <class Where>
  std::string HoldAndWatch(std::initializer_list<const char*> keys, float seconds, Where where) {
    for (const char* k : keys) Key(k, true);
    std::string out;
    for (int f = 0; f < static_cast<int>(seconds * fps); ++f) {
      engine::input::GetInput().BeginFrame();
      engine.Step(1.0f / fps);
      const Vec3 p = where();
      if (out.empty() && !(InsideWalls(p) && OnGround(p)))
        out = "out at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
              ") after " + std::to_string(f) + " frames";
    }
    for (const char* k : keys) Key(k, false);
    return out;
  }

  GameController* gc = nullptr;
  engine::physics::VehicleController* car = nullptr;
  engine::physics::FirstPersonController* walker = nullptr;
  float north = 0, south = 0, east = 0, west = 0;
  float fps = 60;  // frames a second the holds are played at
};

TEST_F(WorldEdge, TheWallsEncloseTheTownOnDrawnGround) {
  EXPECT_LT(west, east);
  EXPECT_LT(south, north);
  for (Vec3 corner : {Vec3{west, 0, south}, Vec3{west, 0, north}, Vec3{east, 0, south}, Vec3{east, 0, north}})
    EXPECT_TRUE(OnGround(corner)) << "a corner of the walls lies off the drawn ground";
  // Everything a mission sends the player to lies inside: houses, the hideout, the car park.
  for (const auto& house : Obj("/World/Houses")->children())
    EXPECT_TRUE(InsideWalls(house->transform.position())) << house->name;
  EXPECT_TRUE(InsideWalls(Obj("/Hideout/CarPark")->transform.position()));
  EXPECT_TRUE(InsideWalls(Obj("/Hideout/PlateBooth")->transform.position()));
  EXPECT_TRUE(InsideWalls(Obj("/Minimap/Nodes/North")->transform.position()));
}

TEST_F(WorldEdge, TheCarDrivenFlatOutAtEverySideStaysIn) {
  struct Case {
    const char* name;
    Vec3 from;
    float yaw;          // 0 faces +z (north), 90 faces +x (east)
    float seconds;      // flat out
    const char* steer;  // then held with the throttle along the wall, or null
  };
  const Case cases[] = {
      {"north up the main road to its end", {0, 0.6f, 120}, 0, 14, nullptr},
      {"north at top speed behind the houses", {30, 0.6f, 10}, 0, 16, "D"},
      {"along the east wall at top speed, steering into it", {30, 0.6f, 10}, 5, 16, "D"},
      {"north at a slant", {20, 0.6f, 200}, -30, 10, "A"},
      {"east straight", {10, 0.6f, 60}, 90, 8, "A"},
      {"east at a slant", {10, 0.6f, 80}, 60, 8, "D"},
      {"west straight", {-10, 0.6f, 100}, -90, 8, "D"},
      {"west at a slant", {-12, 0.6f, 40}, -120, 8, nullptr},
      {"south down the main road", {0, 0.6f, 20}, 180, 10, "A"},
      {"south at a slant", {-15, 0.6f, -12}, 225, 8, "D"},
  };
  Obj("/Car")->SetActive(true);
  // At a slow machine's frame rate too: a big step must not carry the car into or over the wall.
  for (const float rate : {60.0f, 30.0f, 20.0f})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(rate)) + " fps");
      fps = rate;
      gc->GetinCar();
      car->Teleport(c.from, engine::Quat::Euler({0, c.yaw, 0}));
      Step(5);
      ASSERT_TRUE(car->accepts_input());
      EXPECT_EQ(HoldAndWatch({"W"}, c.seconds, [&] { return Obj("/Car")->transform.position(); }), "");
      if (c.steer) {
        EXPECT_EQ(HoldAndWatch({"W", c.steer}, 4, [&] { return Obj("/Car")->transform.position(); }), "");
      }
      // It went somewhere: the wall stopped it, not something in the way at the start.
      EXPECT_GT((Obj("/Car")->transform.position() - c.from).Length(), 15.0f);
      gc->GetOutofCar();
      Step(2);
    }
}

TEST_F(WorldEdge, TheWalkerWalkingIntoEverySideStaysIn) {
  struct Case {
    const char* name;
    Vec3 from;
    float yaw;
  };
  const Case cases[] = {
      {"north", {10, 0.2f, north - 4}, 0},
      {"north at a slant", {-20, 0.2f, north - 4}, -40},
      {"east", {east - 4, 0.2f, 120}, 90},
      {"east at a slant", {east - 4, 0.2f, 60}, 130},
      {"west", {west + 4, 0.2f, 90}, -90},
      {"south", {5, 0.2f, south + 4}, 180},
      {"south-west corner", {west + 4, 0.2f, south + 4}, 225},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    walker->Teleport(c.from, engine::Quat::Euler({0, c.yaw, 0}));
    Step(3);
    EXPECT_EQ(HoldAndWatch({"W"}, 5, [&] { return Obj("/Player")->transform.position(); }), "");
    EXPECT_EQ(HoldAndWatch({"W", "D"}, 2, [&] { return Obj("/Player")->transform.position(); }), "");
    EXPECT_GT((Obj("/Player")->transform.position() - c.from).Length(), 2.0f) << "it walked up to the wall";
  }
}

}  // namespace
