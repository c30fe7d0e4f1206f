// Bodies, handles, ray casts, fixed stepping and screen rays of the physics world.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/screen_ray.h"

namespace engine::physics {
namespace {

// Checks the physics world from the outside: bodies are made through AddBox or a BodyDef, the
// world is stepped with StepFixed or Step, and the outcome is read back through ids, positions and
// ray casts. Each test builds its own PhysicsWorld, so no body or leftover time passes from one
// test to another. The ray tests place boxes on an axis and recognise the one hit by its id, its
// position or its user value. The ScreenRay tests need no world and compare ScreenPointToRay with
// a projection worked out by hand.
BodyId AddBox(PhysicsWorld& world, Vec3 position, Vec3 half, int layer, BodyKind kind = BodyKind::Static,
              bool trigger = false) {
  BodyDef def;
  def.kind = kind;
  def.shape = ShapeDef::Box(half);
  def.position = position;
  def.layer = layer;
  def.is_trigger = trigger;
  // Boxes at different depths get different user values: z 4 gives 1040 and z 1.5 gives 1015. Keep
  // z at zero or above, since a float that truncates below zero has no defined conversion to
  // uint64_t.
  def.user = 1000 + static_cast<uint64_t>(position.z * 10);
  return world.CreateBody(def);
}

TEST(PhysicsBodies, StaleIdIsRefusedAndDoesNotReachTheSlotsNewOccupant) {
  PhysicsWorld world;
  LogCapture log;
  BodyId first = AddBox(world, {0, 0, 0}, {1, 1, 1}, 0, BodyKind::Dynamic);
  ASSERT_TRUE(world.DestroyBody(first));
  BodyDef def;
  def.kind = BodyKind::Dynamic;
  def.position = {5, 5, 5};
  def.user = 77;
  BodyId second = world.CreateBody(def);
  ASSERT_EQ(second.index, first.index) << "the freed slot is reused, so only the generation tells them apart";

  EXPECT_FALSE(world.IsValid(first));
  // Each call through the old id must report failure and also leave the shared slot alone. The
  // position, user value and count checked further down would show a write that went through.
  EXPECT_FALSE(world.SetPosition(first, {9, 9, 9}));
  EXPECT_FALSE(world.SetLinearVelocity(first, {1, 0, 0}));
  EXPECT_FALSE(world.DestroyBody(first));
  // Zero is the answer for a stale id; 77 here would mean the lookup used the index and ignored
  // the generation.
  EXPECT_EQ(world.GetUserValue(first), 0u);
  EXPECT_TRUE(log.Contains("stale", LogLevel::Warning));

  EXPECT_TRUE(world.IsValid(second));
  EXPECT_EQ(world.GetPosition(second), (Vec3{5, 5, 5}));
  EXPECT_EQ(world.GetUserValue(second), 77u);
  EXPECT_EQ(world.body_count(), 1);
  EXPECT_FALSE(world.IsValid(BodyId{})) << "a default id is null";
}

TEST(PhysicsBodies, OwnedBodiesAreOnlyRemovedThroughTheirOwner) {
  PhysicsWorld world;
  LogCapture log;
  VehicleId car = world.CreateVehicle({});
  CharacterId walker = world.CreateCharacter({.position = {10, 0, 0}});
  // The body ids are taken while the owners exist, because GetVehicle and GetCharacter return null
  // once they are destroyed.
  BodyId chassis = world.GetVehicle(car)->chassis();
  BodyId capsule = world.GetCharacter(walker)->body();
  // A direct destroy is refused while the owner lives. That DestroyVehicle and DestroyCharacter
  // still succeed afterwards shows the refusal left both owners whole.
  EXPECT_FALSE(world.DestroyBody(chassis));
  EXPECT_FALSE(world.DestroyBody(capsule));
  EXPECT_TRUE(world.DestroyVehicle(car));
  EXPECT_TRUE(world.DestroyCharacter(walker));
  EXPECT_FALSE(world.IsValid(chassis));
  EXPECT_FALSE(world.IsValid(capsule));
  EXPECT_EQ(world.GetVehicle(car), nullptr);
  EXPECT_EQ(world.GetCharacter(walker), nullptr);
  EXPECT_FALSE(world.DestroyVehicle(car));
  // Created and removed bodies must balance, so a wheel or helper body left behind by either owner
  // would show up here if it were counted.
  EXPECT_EQ(world.body_count(), 0);
}

TEST(PhysicsBodies, DragSlowsABodyAsGameDragMeansIt) {
  // v' = -drag * v: after one second at drag 2 about e^-2 of the speed is left.
  PhysicsWorld world({.gravity = {0, 0, 0}});
  BodyId ball = world.CreateBody({.kind = BodyKind::Dynamic, .shape = ShapeDef::Sphere(0.5f), .drag = 2});
  world.SetLinearVelocity(ball, {10, 0, 0});
  for (int i = 0; i < 60; ++i) world.StepFixed();
  // 10 * e^-2 is about 1.35. A plain factor of 1 - 2/60 per step would end near 1.31, still inside
  // the tolerance of 0.05, so this fixes what drag means and not the exact integration formula.
  EXPECT_NEAR(world.GetLinearVelocity(ball).x, 10 * std::exp(-2.0f), 0.05f);
  EXPECT_FLOAT_EQ(world.GetDrag(ball), 2.0f);
}

TEST(PhysicsBodies, KinematicBodyMovesByItsVelocityAndPushesDynamicOnes) {
  // There is no floor in this world, so with gravity the dynamic crate would drop out of the path
  // of the kinematic pusher.
  PhysicsWorld world({.gravity = {0, 0, 0}});
  BodyId pusher = AddBox(world, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, BodyKind::Kinematic);
  BodyId crate = AddBox(world, {0, 0, 1.5f}, {0.5f, 0.5f, 0.5f}, 0, BodyKind::Dynamic);
  world.SetLinearVelocity(pusher, {0, 0, 2});
  for (int i = 0; i < 60; ++i) world.StepFixed();
  EXPECT_NEAR(world.GetPosition(pusher).z, 2.0f, 0.01f);
  // With its centre at z 2 the pusher's front face is at 2.5, so a crate touching it has its
  // centre at 3.0. The bound of 2.4 leaves slack for contact softness but is far from the crate's
  // start at 1.5.
  EXPECT_GT(world.GetPosition(crate).z, 2.4f) << "the crate is pushed ahead, not passed through";
}

struct RayCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  uint32_t mask;
  bool hit_triggers;
  float max_distance;
  int expected_z;  // z of the box hit, or -1 for none
};

class PhysicsRaycast : public ::testing::TestWithParam<RayCase> {};

TEST_P(PhysicsRaycast, HitsTheNearestBodyOnTheMaskedLayers) {
  // Boxes along +z: a trigger at z 2, layer 3 at z 4, layer 1 at z 6 and 10, layer 2 at z 8.
  PhysicsWorld world;
  // This trigger is the nearest box and shares layer 1 with two solid ones, so with a layer 1 mask
  // the hit_triggers flag alone decides between z 2 and z 6.
  AddBox(world, {0, 0, 2}, {1, 1, 0.25f}, 1, BodyKind::Static, /*trigger=*/true);
  AddBox(world, {0, 0, 4}, {1, 1, 0.25f}, 3);
  BodyId near_layer1 = AddBox(world, {0, 0, 6}, {1, 1, 0.25f}, 1);
  AddBox(world, {0, 0, 8}, {1, 1, 0.25f}, 2);
  AddBox(world, {0, 0, 10}, {1, 1, 0.25f}, 1);
  const RayCase& c = GetParam();
  auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, c.max_distance, c.mask, c.hit_triggers);
  // The return matters: the checks below read through the optional, which is empty here.
  if (c.expected_z < 0) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(world.GetPosition(hit->body).z, static_cast<float>(c.expected_z), 1e-4f);
  // Each box reaches 0.25 to either side of its centre, so the ray meets the near face: the box at
  // z 6 is hit at 5.75. Distance and point.z agree because the ray starts at zero and runs along
  // +z.
  EXPECT_NEAR(hit->distance, c.expected_z - 0.25f, 1e-3f);
  EXPECT_NEAR(hit->point.z, c.expected_z - 0.25f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  EXPECT_EQ(hit->user, world.GetUserValue(hit->body));
  if (c.expected_z == 6) {
    EXPECT_EQ(hit->body, near_layer1);
  }
}

// The range of 5 in too_short ends before the face at 5.75 of the nearest solid box on layer 1.
// The empty_mask case asks for triggers too, so nothing but the mask can be what refuses the hit.
INSTANTIATE_TEST_SUITE_P(Cases, PhysicsRaycast,
                         ::testing::Values(RayCase{"all_layers_nearest_solid", kAllLayers, false, 100, 4},
                                           RayCase{"layer1_skips_nearer_layer3", LayerBit(1), false, 100, 6},
                                           RayCase{"layer2_only", LayerBit(2), false, 100, 8},
                                           RayCase{"layers_2_and_3", LayerBit(2) | LayerBit(3), false, 100,
                                                   4},
                                           RayCase{"trigger_when_asked", LayerBit(1), true, 100, 2},
                                           RayCase{"unused_layer", LayerBit(7), false, 100, -1},
                                           RayCase{"too_short", LayerBit(1), false, 5, -1},
                                           RayCase{"empty_mask", 0, true, 100, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsRaycastEdges, DegenerateRaysHitNothing) {
  PhysicsWorld world;
  AddBox(world, {0, 0, 2}, {1, 1, 1}, 0);
  // The box covers z 1 to 3 straight ahead, so these misses come from the zero direction, the zero
  // length and the NaN origin, not from bad aim. The last ray shows that the same setup can be
  // hit.
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10).has_value());
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 0).has_value());
  EXPECT_FALSE(world.Raycast({0, 0, NAN}, {0, 0, 1}, 10).has_value());
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 7}, 10).has_value()) << "direction need not be unit length";
}

TEST(PhysicsRaycastEdges, SeesABodyRightAfterItIsTeleported) {
  PhysicsWorld world;
  BodyId box = AddBox(world, {0, 0, 5}, {1, 1, 1}, 0);
  // No step runs between the move and the casts, so the new position has to reach ray queries by
  // itself.
  world.SetPosition(box, {20, 0, 0});
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10).has_value());
  auto hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 30);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, box);
}

// The same ray cast again answers from the last cast while nothing changed; every change that
// could alter the answer must show in the next cast, exactly as a fresh world would answer it.
TEST(PhysicsRaycastEdges, ARepeatedRaySeesEveryChangeOfTheWorld) {
  struct Case {
    const char* name;
    // Changes the world after the first cast; `target` is the box on the ray at z = 5.
    void (*change)(PhysicsWorld& world, BodyId target);
  };
  const Case cases[] = {
      {"nothing changed", [](PhysicsWorld&, BodyId) {}},
      {"the box moved away",
       [](PhysicsWorld& w, BodyId box) {
         w.SetPosition(box, {20, 0, 5});
       }},
      {"the box removed", [](PhysicsWorld& w, BodyId box) { w.DestroyBody(box); }},
      {"a nearer box added",
       [](PhysicsWorld& w, BodyId) {
         AddBox(w, {0, 0, 2}, {1, 1, 0.2f}, 0);
       }},
      {"a ball falls into the ray",
       [](PhysicsWorld& w, BodyId) {
         BodyDef ball;
         ball.kind = BodyKind::Dynamic;
         ball.shape = ShapeDef::Sphere(0.3f);
         ball.position = {0, 3, 2};
         const BodyId id = w.CreateBody(ball);
         // Stops at the first step where the ball is what the ray meets, after 60 steps at the
         // latest. Reading body without a check relies on the box at z 5 staying on the ray, so
         // that there is a hit even before the ball arrives.
         for (int i = 0; i < 60 && w.Raycast({0, 0, 0}, {0, 0, 1}, 10)->body != id; ++i) w.StepFixed();
       }},
      {"its owner's value changed", [](PhysicsWorld& w, BodyId box) { w.SetUserValue(box, 77); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PhysicsWorld changed, fresh;
    const BodyId box = AddBox(changed, {0, 0, 5}, {1, 1, 0.2f}, 0);
    AddBox(fresh, {0, 0, 5}, {1, 1, 0.2f}, 0);
    // Gives this world an earlier answer to hold on to. Without this cast both worlds would have
    // the same history and a stale answer could not show.
    ASSERT_TRUE(changed.Raycast({0, 0, 0}, {0, 0, 1}, 10).has_value());
    k.change(changed, box);
    // The other world, changed alike without the first cast: the answer owing nothing to it.
    k.change(fresh, box);
    // The second round repeats the ray with no change in between, so an answer kept from the first
    // round, a miss included, must equal it.
    for (int twice = 0; twice < 2; ++twice) {
      const auto a = changed.Raycast({0, 0, 0}, {0, 0, 1}, 10);
      const auto b = fresh.Raycast({0, 0, 0}, {0, 0, 1}, 10);
      ASSERT_EQ(a.has_value(), b.has_value());
      // Moving or removing the box leaves both worlds without a hit, and then there is nothing to
      // read.
      if (!a) continue;
      // Compared without tolerance, since both worlds were built and changed by the same calls.
      EXPECT_EQ(a->point, b->point);
      EXPECT_EQ(a->distance, b->distance);
      EXPECT_EQ(a->user, b->user);
    }
  }
}

TEST(PhysicsStepping, RunsFixedStepsWhateverTheFrameRate) {
  // Two seconds simulated from 20, 30, 60, 120 fps and uneven frames end in the same state.
  auto simulate = [](const std::vector<float>& frames) {
    PhysicsWorld world;
    // The floor's centre is at y -1 and its half height is 1, so its top lies at y 0, where the
    // ball bounces.
    AddBox(world, {0, -1, 0}, {20, 1, 20}, 0);
    BodyId ball = world.CreateBody({.kind = BodyKind::Dynamic,
                                    .shape = ShapeDef::Sphere(0.5f),
                                    .position = {0, 3, 0},
                                    .restitution = 0.5f});
    // The sideways speed and the bounce make the end position depend on the whole path, not just
    // on the height at rest.
    world.SetLinearVelocity(ball, {1, 0, 0.5f});
    int steps = 0;
    for (float dt : frames) steps += world.Step(dt);
    return std::pair{steps, world.GetPosition(ball)};
  };
  auto repeat = [](float dt, int n) { return std::vector<float>(n, dt); };
  auto [steps60, pos60] = simulate(repeat(1.0f / 60, 120));
  EXPECT_EQ(steps60, 120);
  std::vector<float> uneven;
  // Each group of four frames adds up to four steps (0.5 + 1.5 + 0.25 + 1.75), so 30 groups make
  // 120. Single frames leave part of a step, which Step must carry over to the next call.
  for (int i = 0; i < 30; ++i)
    for (float f : {0.5f, 1.5f, 0.25f, 1.75f}) uneven.push_back(f / 60);
  // Each set covers two seconds: 60 frames of two steps, 240 of half a step, 40 of three steps,
  // and the uneven ones.
  const std::vector<std::vector<float>> others = {repeat(1.0f / 30, 60), repeat(1.0f / 120, 240),
                                                  repeat(1.0f / 20, 40), uneven};
  for (size_t i = 0; i < others.size(); ++i) {
    const auto& frames = others[i];
    auto [steps, pos] = simulate(frames);
    // Stops the test on a mismatch, because positions after different numbers of steps say nothing
    // about each other. Equal counts must then give exactly equal positions.
    ASSERT_EQ(steps, 120) << "frame set " << i;
    EXPECT_EQ(pos, pos60) << "frame set " << i;
  }
}

TEST(PhysicsStepping, ALongFrameRunsAtMostTheStepLimitAndDropsTheRest) {
  PhysicsWorld world({.max_substeps = 4});
  // A full second would be 60 steps, and the limit lets 4 run. Were the other 56 kept, the next
  // frame would run 4 again instead of 1.
  EXPECT_EQ(world.Step(1.0f), 4);
  EXPECT_EQ(world.Step(1.0f / 60), 1) << "the dropped time does not come back later";
  // Half a step runs nothing but is kept, so the second half completes one step. Time below a step
  // is carried over, unlike time above the limit.
  EXPECT_EQ(world.Step(1.0f / 120), 0);
  EXPECT_EQ(world.Step(1.0f / 120), 1);
  EXPECT_EQ(world.Step(-1.0f), 0);
}

TEST(ScreenRay, PassesThroughThePointItWasProjectedFrom) {
  Mat4 view = Mat4::LookAt({3, 4, 10}, {0, 1, 0}, {0, 1, 0});
  Mat4 proj = Mat4::Perspective(60 * kDegToRad, 16.0f / 9.0f, 0.1f, 200);
  Mat4 vp = proj * view;
  const Vec2 viewport{1280, 720};
  for (Vec3 world_point : {Vec3{0, 1, 0}, Vec3{-2, 0.5f, 3}, Vec3{4, 3, -20}}) {
    // Project by hand: clip = vp * p, then pixels from the top-left.
    const float* m = vp.m;
    // The matrix is stored by columns, so one row is read at every fourth element. The row for
    // clip z is left out because a pixel position does not need it.
    float cx = m[0] * world_point.x + m[4] * world_point.y + m[8] * world_point.z + m[12];
    float cy = m[1] * world_point.x + m[5] * world_point.y + m[9] * world_point.z + m[13];
    float cw = m[3] * world_point.x + m[7] * world_point.y + m[11] * world_point.z + m[15];
    // Clip x and y run from -1 to 1 after the division by cw. Pixel y grows downwards, so cy / cw
    // = 1 lands on y 0 at the top.
    Vec2 px{(cx / cw + 1) * 0.5f * viewport.x, (1 - cy / cw) * 0.5f * viewport.y};
    Ray ray = ScreenPointToRay(vp.Inverse(), px, viewport);
    Vec3 to_point = world_point - ray.origin;
    float along = Dot(to_point, ray.direction);
    EXPECT_GT(along, 0) << "the point is in front of the ray";
    // The part of to_point across the ray is its miss distance. The allowance grows with the
    // distance, 0.001 per unit, as a small angular error does.
    EXPECT_LT((to_point - ray.direction * along).Length(), 1e-3f * along);
    EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-5f);
  }
  // The middle of 1280 by 720 must look along the line from the eye to the LookAt target.
  Ray centre = ScreenPointToRay(vp.Inverse(), {640, 360}, viewport);
  Vec3 forward = (Vec3{0, 1, 0} - Vec3{3, 4, 10}).Normalized();
  EXPECT_NEAR(Dot(centre.direction, forward), 1.0f, 1e-5f);
  EXPECT_NEAR((centre.origin - Vec3{3, 4, 10}).Length(), 0.1f, 1e-3f) << "starts on the near plane";
}

TEST(ScreenRay, DegenerateViewportGivesTheFallbackRay) {
  // A viewport without size gives no scale to turn pixels into clip coordinates, so a fixed
  // direction along -z is expected.
  Ray r = ScreenPointToRay(Mat4::Identity(), {10, 10}, {0, 0});
  EXPECT_EQ(r.direction, (Vec3{0, 0, -1}));
}

}  // namespace
}  // namespace engine::physics
