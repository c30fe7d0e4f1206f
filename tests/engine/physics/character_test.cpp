// The walking capsule: standing, walking where it faces, walls, jumping and the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

// Box takes half extents, so a half height of 0.5 centred at y = -0.5 puts the top of the floor at
// y = 0, where the feet should rest.
struct Ground {
  Ground() { world.CreateBody({.shape = ShapeDef::Box({100, 0.5f, 100}), .position = {0, -0.5f, 0}}); }
  Character* Spawn(Vec3 feet, float walk_speed = 4) {
    id = world.CreateCharacter({.position = feet, .walk_speed = walk_speed});
    return world.GetCharacter(id);
  }
  // Rounding to the nearest step makes 0.2 s exactly 12 steps of 1/60 s, even if the float product
  // lies a hair off 12.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) world.StepFixed();
  }
  PhysicsWorld world;
  CharacterId id;
};

TEST(PhysicsCharacter, StandsOnTheFloorWithoutSinking) {
  Ground g;
  Character* c = g.Spawn({0, 2, 0});
  EXPECT_FALSE(c->grounded());
  g.Run(3);
  EXPECT_TRUE(c->grounded());
  EXPECT_NEAR(c->position().y, 0.0f, 0.03f);
  EXPECT_LT(c->velocity().Length(), 0.05f);
}

// A walker standing still keeps its last ground sweep while nothing else changes; any change to
// the world under it must be seen at the next step, as a fresh sweep would see it.
TEST(PhysicsCharacter, AStillWalkerNoticesItsGroundChanging) {
  struct Case {
    const char* name;
    void (*change)(PhysicsWorld& world, BodyId floor);
  };
  const Case cases[] = {
      {"floor removed", [](PhysicsWorld& w, BodyId floor) { w.DestroyBody(floor); }},
      {"floor moved down by code",
       [](PhysicsWorld& w, BodyId floor) {
         w.SetTransform(floor, {0, -3, 0}, Quat{});
       }},
      {"floor swapped for one far away",
       [](PhysicsWorld& w, BodyId floor) {
         // One body goes and one comes, so the number of bodies ends up as it was. The new box
         // covers only x 49 to 51, far from the walker at 0.
         w.DestroyBody(floor);
         w.CreateBody({.shape = ShapeDef::Box({1, 0.5f, 1}), .position = {50, -0.5f, 0}});
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PhysicsWorld world;
    const BodyId floor =
        world.CreateBody({.shape = ShapeDef::Box({10, 0.5f, 10}), .position = {0, -0.5f, 0}});
    const CharacterId id = world.CreateCharacter({.position = {0, 0, 0}});
    Character* c = world.GetCharacter(id);
    // Two seconds bring the walker to rest on the floor; after the change a single step must
    // already clear grounded().
    for (int i = 0; i < 120; ++i) world.StepFixed();
    ASSERT_TRUE(c->grounded());
    k.change(world, floor);
    world.StepFixed();
    EXPECT_FALSE(c->grounded());
    for (int i = 0; i < 60; ++i) world.StepFixed();
    EXPECT_LT(c->position().y, -1.0f) << "it falls";
  }
}

// The direction is the expected world heading and need not have unit length, as the test
// normalizes it. Yaw is in degrees: 0 faces +z and 90 faces +x, while right at yaw 0 is -x.
struct WalkCase {
  const char* name;
  float forward, right, yaw;
  Vec3 direction;
};

class PhysicsCharacterWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PhysicsCharacterWalk, MovesWhereItFacesAtWalkingSpeed) {
  const WalkCase& w = GetParam();
  Ground g;
  Character* c = g.Spawn({0, 0, 0});
  g.Run(0.5f);
  Vec3 start = c->position();
  c->SetMoveInput(w.forward, w.right, w.yaw);
  g.Run(2);
  Vec3 moved = c->position() - start;
  EXPECT_NEAR(moved.y, 0, 0.03f);
  moved.y = 0;
  // Forward and right together form an input of length 1.41; used as it is, it would carry the
  // walker 11.3 m instead of 8.
  EXPECT_NEAR(moved.Length(), 8.0f, 0.3f) << "4 m/s for 2 s, diagonals no faster";
  EXPECT_GT(Dot(moved.Normalized(), w.direction.Normalized()), 0.999f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsCharacterWalk,
                         ::testing::Values(WalkCase{"forward", 1, 0, 0, {0, 0, 1}},
                                           WalkCase{"forward_yaw90", 1, 0, 90, {1, 0, 0}},
                                           WalkCase{"back", -1, 0, 0, {0, 0, -1}},
                                           WalkCase{"right", 0, 1, 0, {-1, 0, 0}},
                                           WalkCase{"diagonal_yaw180", 1, 1, 180, {1, 0, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsCharacter, WallStopsItAtEveryWalkingSpeed) {
  for (float speed : {2.0f, 4.0f, 8.0f}) {
    Ground g;
    // A wall 20 cm thick whose near face is at z = 5.
    g.world.CreateBody({.shape = ShapeDef::Box({10, 2, 0.1f}), .position = {0, 2, 5.1f}});
    Character* c = g.Spawn({0, 0, 0}, speed);
    g.Run(0.5f);
    c->SetMoveInput(1, 0, 0);
    // Even 2 m/s would cover 8 m in this time, so each speed reaches the wall at 5 m. The position
    // is the capsule's axis, which stops one radius short, at z = 4.65.
    g.Run(4);
    const float radius = 0.35f;
    EXPECT_NEAR(c->position().z, 5.0f - radius, 0.05f) << "speed " << speed << " walks up to the wall";
    EXPECT_NEAR(c->position().y, 0.0f, 0.05f) << "speed " << speed << " neither climbs nor sinks";
  }
}

TEST(PhysicsCharacter, JumpsOnlyFromTheGround) {
  Ground g;
  Character* c = g.Spawn({0, 0, 0});
  g.Run(0.5f);
  c->Jump();
  g.Run(0.2f);
  EXPECT_FALSE(c->grounded());
  float peak = 0;
  // A jump at 5 m/s lasts about 1.02 s, or 61 steps, and this loop ends at step 72. Its last calls
  // can therefore start a new jump from the floor, which peaks no higher and has time to land in
  // the further second below.
  for (int i = 0; i < 60; ++i) {
    c->Jump();  // ignored in the air
    g.world.StepFixed();
    peak = std::max(peak, c->position().y);
  }
  // v^2 / 2g for 5 m/s is about 1.27 m; a second jump in the air would go higher.
  EXPECT_NEAR(peak, 1.27f, 0.1f);
  g.Run(1);
  EXPECT_TRUE(c->grounded());
}

TEST(PhysicsCharacter, CarPushesItAsideButNeverThroughTheFloor) {
  Ground g;
  Character* c = g.Spawn({0, 0, 6});
  VehicleId car_id = g.world.CreateVehicle({.position = {0, 1.2f, 0}});
  Vehicle* car = g.world.GetVehicle(car_id);
  g.Run(0.5f);
  car->StartEngine();
  car->SetInput({.throttle = 1});
  // The minimum is kept over the whole drive, because a walker pressed into the floor for a moment
  // could be back on top by the end.
  float lowest = 0;
  for (int i = 0; i < 180; ++i) {
    g.world.StepFixed();
    lowest = std::min(lowest, c->position().y);
  }
  EXPECT_GT(lowest, -0.05f);
  EXPECT_GT(c->position().z, 6.5f) << "the car moved it";
}

// A walker at rest stays exactly where it came to rest, step after step (what follows it, its
// camera and the aim's ray, then stays put too); whatever asks it to move still moves it.
TEST(PhysicsCharacter, AWalkerAtRestStaysPutUntilSomethingMovesIt) {
  struct Case {
    const char* name;
    void (*act)(Ground& g, Character* c);
    // Zero means the position must stay exactly equal, not merely close. The jump case never reads
    // this field, as it is judged by its peak.
    float least_move;  // metres it must have moved a second later
  };
  const Case cases[] = {
      {"nothing", [](Ground&, Character*) {}, 0},
      {"walking input", [](Ground&, Character* c) { c->SetMoveInput(1, 0, 0); }, 2},
      {"a jump", [](Ground&, Character* c) { c->Jump(); }, 0},
      {"gravity turned up",
       [](Ground& g, Character*) {
         g.world.SetGravity({0, 9.81f, 0});
       },
       2},
      {"a ball thrown at it",
       [](Ground& g, Character*) {
         // The ball starts 2.35 m short of a capsule of radius 0.35 and covers that in about 0.2
         // s, dropping some 0.2 m on the way, so it strikes before it reaches the floor.
         BodyDef ball;
         ball.kind = BodyKind::Dynamic;
         ball.shape = ShapeDef::Sphere(0.3f);
         ball.mass = 50;
         ball.position = {0, 0.8f, -3};
         g.world.SetLinearVelocity(g.world.CreateBody(ball), {0, 0, 12});
       },
       0.05f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Ground g;
    Character* c = g.Spawn({0, 0, 0});
    g.Run(2);
    ASSERT_TRUE(c->grounded());
    const Vec3 rest = c->position();
    g.Run(1);
    EXPECT_EQ(c->position(), rest) << "not a nanometre of creep";
    k.act(g, c);
    // A jump is over in about a second, so the distance from the start would say little by then.
    // The peak is sampled over the first half second instead, which is about when the top is
    // reached.
    if (std::string_view(k.name) == "a jump") {
      float peak = rest.y;
      for (int i = 0; i < 30; ++i) {
        g.world.StepFixed();
        peak = std::max(peak, c->position().y);
      }
      EXPECT_GT(peak, rest.y + 0.3f);
      continue;
    }
    g.Run(1);
    if (k.least_move == 0)
      EXPECT_EQ(c->position(), rest);
    else
      EXPECT_GT((c->position() - rest).Length(), k.least_move);
  }
}

TEST(PhysicsCharacter, TeleportPutsTheFeetThereAtRest) {
  Ground g;
  Character* c = g.Spawn({0, 0, 0});
  c->SetMoveInput(1, 0, 0);
  g.Run(0.5f);
  c->Teleport({10, 0, -3}, 45);
  EXPECT_EQ(c->position(), (Vec3{10, 0, -3}));
  EXPECT_EQ(c->velocity(), (Vec3{0, 0, 0}));
  EXPECT_FLOAT_EQ(c->yaw_degrees(), 45);
  // Walking input left over from before the teleport would carry it about 2 m in this half second.
  g.Run(0.5f);
  EXPECT_LT((c->position() - Vec3{10, 0, -3}).Length(), 0.03f) << "teleport clears the walking input";
}

}  // namespace
}  // namespace engine::physics
