// Trigger volumes: exact enter and leave, destroyed bodies, and layer filtering.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

// The trigger spans y from 4 to 6. With a radius of 0.5, a ball overlaps it while its centre is
// between 3.5 and 6.5.
constexpr float kTriggerY = 5.0f;
constexpr float kTriggerHalf = 1.0f;
constexpr float kBallRadius = 0.5f;

// The world is declared before the trigger because the trigger's initializer creates its body in
// that world.
struct TriggerScene {
  PhysicsWorld world;
  BodyId trigger = world.CreateBody({.shape = ShapeDef::Box({2, kTriggerHalf, 2}),
                                     .position = {0, kTriggerY, 0},
                                     .is_trigger = true,
                                     .user = 7});
  BodyId Ball(Vec3 at, int layer = 0) {
    return world.CreateBody({.kind = BodyKind::Dynamic,
                             .shape = ShapeDef::Sphere(kBallRadius),
                             .position = at,
                             .layer = layer,
                             .user = 42});
  }
  // Gap between the ball's surface and the trigger's top or bottom face (negative: overlapping).
  float Gap(BodyId ball) {
    // Only height is measured, so this holds for balls above, inside or below the box, not beside
    // it. At y = 9 the gap is 4 - 1 - 0.5 = 2.5; at the centre it is -1.5.
    float y = world.GetPosition(ball).y;
    return std::fabs(y - kTriggerY) - kTriggerHalf - kBallRadius;
  }
};

TEST(PhysicsTrigger, BodyFallingThroughEntersOnceAndLeavesOnceAtTheRightSteps) {
  TriggerScene s;
  BodyId ball = s.Ball({0, 9, 0});
  std::vector<TriggerEvent> all;
  float gap_before = 0;
  for (int step = 0; step < 150; ++step) {
    // Height and side are recorded before the step, so an event can be compared with the state on
    // both sides of it.
    gap_before = s.Gap(ball);
    // The gap is symmetric about the centre and cannot tell above from below, so the side is kept
    // separately.
    bool was_above = s.world.GetPosition(ball).y > kTriggerY;
    s.world.StepFixed();
    // Draining after every step ties each event to the step that produced it.
    for (const TriggerEvent& e : s.world.DrainTriggerEvents()) {
      all.push_back(e);
      // Exact to the step: touching now, and not touching (on the same side) one step earlier.
      if (e.kind == TriggerEventKind::Entered) {
        EXPECT_LE(s.Gap(ball), 0.0f);
        EXPECT_GT(gap_before, 0.0f);
        EXPECT_TRUE(was_above);
      } else {
        EXPECT_GT(s.Gap(ball), 0.0f);
        EXPECT_LE(gap_before, 0.0f);
      }
    }
  }
  ASSERT_LT(s.world.GetPosition(ball).y, kTriggerY - 10) << "the ball fell right through";
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].kind, TriggerEventKind::Entered);
  EXPECT_EQ(all[1].kind, TriggerEventKind::Left);
  for (const TriggerEvent& e : all) {
    EXPECT_EQ(e.trigger, s.trigger);
    EXPECT_EQ(e.other, ball);
    EXPECT_EQ(e.trigger_user, 7u);
    EXPECT_EQ(e.other_user, 42u);
  }
}

TEST(PhysicsTrigger, BodyDestroyedInsideReportsLeftWithItsUserValue) {
  TriggerScene s;
  // Without gravity the ball stays at the trigger's centre, so nothing but the destruction can end
  // the overlap.
  s.world.SetGravity({0, 0, 0});
  BodyId ball = s.Ball({0, kTriggerY, 0});
  s.world.StepFixed();
  // A body created inside the volume still counts as entering, on the first step.
  auto entered = s.world.DrainTriggerEvents();
  ASSERT_EQ(entered.size(), 1u);
  for (int i = 0; i < 30; ++i) s.world.StepFixed();
  EXPECT_TRUE(s.world.DrainTriggerEvents().empty()) << "resting inside is not news";

  s.world.DestroyBody(ball);
  // No step lies between the destruction and this drain: DestroyBody queues the event itself, and
  // it still carries the user value of the body that is gone.
  auto left = s.world.DrainTriggerEvents();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].kind, TriggerEventKind::Left);
  EXPECT_EQ(left[0].other, ball);
  EXPECT_EQ(left[0].other_user, 42u);
  // The next step must not report the same departure again.
  s.world.StepFixed();
  EXPECT_TRUE(s.world.DrainTriggerEvents().empty());
}

TEST(PhysicsTrigger, DestroyedTriggerIsForgottenWithoutEvents) {
  TriggerScene s;
  s.world.SetGravity({0, 0, 0});
  s.Ball({0, kTriggerY, 0});
  s.world.StepFixed();
  // Throws away the Entered event, so that the empty queue below speaks only about what follows
  // the trigger's destruction.
  s.world.DrainTriggerEvents();
  EXPECT_TRUE(s.world.DestroyBody(s.trigger));
  s.world.StepFixed();
  EXPECT_TRUE(s.world.DrainTriggerEvents().empty());
}

TEST(PhysicsTrigger, IgnoresLayersOutsideItsMaskAndDoesNotStopBodies) {
  PhysicsWorld world;
  // The mask admits layer 0 only. The balls start at x = -1 and x = 1, both over the 4-wide box
  // and far enough apart not to touch each other.
  world.CreateBody(
      {.shape = ShapeDef::Box({2, 1, 2}), .position = {0, 5, 0}, .mask = LayerBit(0), .is_trigger = true});
  BodyId seen = world.CreateBody(
      {.kind = BodyKind::Dynamic, .shape = ShapeDef::Sphere(0.5f), .position = {-1, 9, 0}, .layer = 0});
  BodyId unseen = world.CreateBody(
      {.kind = BodyKind::Dynamic, .shape = ShapeDef::Sphere(0.5f), .position = {1, 9, 0}, .layer = 4});
  std::vector<TriggerEvent> all;
  for (int i = 0; i < 120; ++i) {
    world.StepFixed();
    for (auto& e : world.DrainTriggerEvents()) all.push_back(e);
  }
  // One enter and one leave, both from the layer 0 ball; the layer 4 ball falls through the same
  // box unreported.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].other, seen);
  EXPECT_EQ(all[1].other, seen);
  EXPECT_LT(world.GetPosition(unseen).y, 0.0f);
  EXPECT_LT(world.GetPosition(seen).y, 0.0f) << "a trigger never holds anything up";
}

TEST(PhysicsTrigger, ReportsTheWalkingCapsule) {
  PhysicsWorld world;
  // Box takes half extents, so this floor reaches from y = -1 to y = 0 and the walker starts on
  // its surface.
  world.CreateBody({.shape = ShapeDef::Box({50, 0.5f, 50}), .position = {0, -0.5f, 0}});
  BodyId zone =
      world.CreateBody({.shape = ShapeDef::Box({1, 1, 1}), .position = {0, 1, 5}, .is_trigger = true});
  CharacterId walker = world.CreateCharacter({.position = {0, 0, 0}});
  Character* c = world.GetCharacter(walker);
  // Set once, the input keeps acting on later steps. At heading 0 a forward value of 1 walks
  // toward +z, where the zone begins at z = 4.
  c->SetMoveInput(1, 0, 0);
  bool entered = false;
  // Ends at the first matching event; 120 steps is the upper bound for getting there.
  for (int i = 0; i < 120 && !entered; ++i) {
    world.StepFixed();
    for (auto& e : world.DrainTriggerEvents())
      entered |= e.trigger == zone && e.other == c->body() && e.kind == TriggerEventKind::Entered;
  }
  EXPECT_TRUE(entered);
}

}  // namespace
}  // namespace engine::physics
