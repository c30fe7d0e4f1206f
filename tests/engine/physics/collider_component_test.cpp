// Colliders and rigid bodies in a running engine: triggers calling behaviours on both sides,
// inactive objects out of the world, destroyed objects inside triggers, ray casts answering
// with components, code moving bodies, time scale, gravity and scene-file registration.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_components.h"
#include "engine/scene_file/field_reader.h"
#include "tests/engine/physics/physics_scene_fixture.h"

namespace engine::physics {
namespace {

// Records trigger calls with the other side's tag and component type.
class TriggerRecorder : public Behaviour {
  SW_COMPONENT(TriggerRecorder)

  struct Call {
    // The tag and type name are copied as strings, so a record stays readable after the other
    // object has been destroyed.
    bool enter;
    std::string other_tag;
    std::string other_type;
  };
  std::vector<Call> calls;
  std::function<void(TriggerRecorder&)> on_enter;  // optional extra work on enter

  // The call is recorded before on_enter runs, because on_enter may destroy this object and its
  // list with it.
  void OnTriggerEnter(Component& other) override {
    calls.push_back({true, other.scene_object()->tag, std::string(other.TypeName())});
    if (on_enter) {
      // Running the local copy keeps the function and its captures alive even when the member goes
      // with the recorder. Nothing after the call may touch a member.
      auto call = on_enter;  // the call may destroy this recorder
      call(*this);
    }
  }
  void OnTriggerExit(Component& other) override {
    calls.push_back({false, other.scene_object()->tag, std::string(other.TypeName())});
  }
  int Count(bool enter) const {
    int n = 0;
    for (const Call& c : calls) n += c.enter == enter;
    return n;
  }
};

class PhysicsComponents : public PhysicsSceneTest {
 protected:
  // The fields are set before the component is added, so the body is made from them and no
  // Refresh() is needed. The size is the full edge length, unlike the half extents of
  // ShapeDef::Box: a box of size 1 at z 5 has its near face at 4.5.
  Collider* AddBox(SceneObject* o, Vec3 size, bool trigger = false) {
    auto c = std::make_unique<Collider>();
    c->size = size;
    c->isTrigger = trigger;
    return static_cast<Collider*>(o->AddComponent(std::move(c)));
  }

  // A dynamic ball tagged "Ball".
  SceneObject* Ball(Vec3 at, bool gravity = true, SceneObject* parent = nullptr) {
    SceneObject* o = Object("Ball", at, parent);
    o->tag = "Ball";
    // The rigid body goes on first, so it is already there, with its gravity setting, when the
    // collider joins the object.
    auto rb = std::make_unique<RigidBody>();
    rb->useGravity = gravity;
    o->AddComponent(std::move(rb));
    auto c = std::make_unique<Collider>();
    c->shape = ColliderShape::Sphere;
    c->radius = 0.5f;
    o->AddComponent(std::move(c));
    return o;
  }

  // A trigger box 4 x 2 x 4 centred at `at`, tagged "Zone", with a recorder.
  SceneObject* Zone(Vec3 at, SceneObject* parent = nullptr) {
    SceneObject* o = Object("Zone", at, parent);
    o->tag = "Zone";
    AddBox(o, {4, 2, 4}, true);
    o->AddComponent<TriggerRecorder>();
    return o;
  }
};

TEST_F(PhysicsComponents, FallingBallEntersAndLeavesTriggerOnceSeenFromBothSides) {
  SceneObject* zone = Zone({0, 5, 0});
  // The ball hangs under a moved and turned parent: its pose is written back as a world pose.
  SceneObject* holder = Object("Holder", {3, 0, -2});
  holder->transform.SetLocalRotation(Quat::Euler({0, 90, 0}));
  SceneObject* ball = Ball({0, 9, 0}, true, holder);
  auto* ball_recorder = ball->AddComponent<TriggerRecorder>();

  Frames(150);

  const auto& zone_calls = zone->GetComponent<TriggerRecorder>()->calls;
  // The size is asserted first, as the lines after it index into the list.
  ASSERT_EQ(zone_calls.size(), 2u);
  EXPECT_TRUE(zone_calls[0].enter);
  EXPECT_FALSE(zone_calls[1].enter);
  for (const auto& c : zone_calls) {
    EXPECT_EQ(c.other_tag, "Ball");
    EXPECT_EQ(c.other_type, "Collider");
  }
  ASSERT_EQ(ball_recorder->calls.size(), 2u);
  EXPECT_TRUE(ball_recorder->calls[0].enter);
  EXPECT_EQ(ball_recorder->calls[0].other_tag, "Zone");
  EXPECT_FALSE(ball_recorder->calls[1].enter);

  // The holder is 3 m off in x and turned by 90 degrees, so a world pose stored as a local one
  // would show up here as a wrong x or z. The body itself must agree with the transform as well.
  Vec3 world = ball->transform.position();
  EXPECT_LT(world.y, -5.0f);
  EXPECT_NEAR(world.x, 0.0f, 1e-3f);
  EXPECT_NEAR(world.z, 0.0f, 1e-3f);
  Vec3 body = physics.world().GetPosition(ball->GetComponent<Collider>()->body());
  EXPECT_NEAR((body - world).Length(), 0.0f, 1e-3f);
}

TEST_F(PhysicsComponents, OffObjectsAndComponentsNeitherCollideNorTrigger) {
  struct Case {
    const char* name;
    std::function<void(SceneObject* zone, SceneObject* floor)> switch_off;
    // Two calls stand for one enter and one exit; an object that is switched off must produce
    // none.
    int zone_calls;
    bool ball_rests_on_floor;
  };
  const Case cases[] = {
      {"everything on", [](SceneObject*, SceneObject*) {}, 2, true},
      {"zone object inactive", [](SceneObject* z, SceneObject*) { z->SetActive(false); }, 0, true},
      {"zone collider disabled",
       [](SceneObject* z, SceneObject*) { z->GetComponent<Collider>()->SetEnabled(false); }, 0, true},
      {"zone parent inactive", [](SceneObject* z, SceneObject*) { z->parent()->SetActive(false); }, 0, true},
      {"floor inactive", [](SceneObject*, SceneObject* f) { f->SetActive(false); }, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's engine, so the bodies of the previous case have to go before
    // the next one is built.
    engine.active_scene().Clear();
    SceneObject* parent = Object("Parent", {});
    SceneObject* zone = Zone({0, 3, 0}, parent);
    SceneObject* floor = Object("Floor", {0, -0.5f, 0});
    AddBox(floor, {20, 1, 20});
    // The switch is thrown before the ball exists, so the ball never meets the zone or floor in
    // its former state. The zone spans y 2 to 4 and the floor's top is at 0, so a resting ball has
    // its centre at its radius, 0.5.
    c.switch_off(zone, floor);
    SceneObject* ball = Ball({0, 6, 0});
    Frames(120);
    auto* recorder = zone->GetComponent<TriggerRecorder>();
    EXPECT_EQ(static_cast<int>(recorder->calls.size()), c.zone_calls);
    if (c.ball_rests_on_floor) {
      EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.05f);
    } else {
      EXPECT_LT(ball->transform.position().y, -5.0f);
    }
  }
}

TEST_F(PhysicsComponents, BodyLivesWhileTheColliderIsEnabledInAnActiveObject) {
  SceneObject* box = Object("Box", {});
  Collider* c = AddBox(box, {1, 1, 1});
  EXPECT_EQ(physics.world().body_count(), 1);
  // No frame is run between these switches and the counts: the body must come and go within the
  // call itself, and body() must be a null handle while there is none.
  box->SetActive(false);
  EXPECT_EQ(physics.world().body_count(), 0);
  EXPECT_TRUE(c->body().IsNull());
  box->SetActive(true);
  EXPECT_EQ(physics.world().body_count(), 1);
  c->SetEnabled(false);
  EXPECT_EQ(physics.world().body_count(), 0);
  // The collider is enabled again so that there is a body for Destroy to remove; otherwise the
  // count would already be 0. The count is read after a frame here, unlike after the switches
  // above.
  c->SetEnabled(true);
  engine.Destroy(box);
  Frames(1);
  EXPECT_EQ(physics.world().body_count(), 0);
}

TEST_F(PhysicsComponents, RaycastKeepsToTheMaskAndAnswersWithTheCollider) {
  SceneObject* near_box = Object("Near", {0, 0, 5});
  near_box->SetLayer(3);
  Collider* near_collider = AddBox(near_box, {1, 1, 1});
  SceneObject* far_box = Object("Far", {0, 0, 10});
  far_box->SetLayer(5);
  Collider* far_collider = AddBox(far_box, {1, 1, 1});
  // The trigger stands in front of both boxes and shares layer 3 with the near one, so the cases
  // with that layer in the mask show whether the ray passes through triggers unless it is asked to
  // hit them.
  SceneObject* zone = Object("Zone", {0, 0, 2});
  zone->SetLayer(3);
  AddBox(zone, {1, 1, 1}, true);

  struct Case {
    const char* name;
    uint32_t mask;
    bool hit_triggers;
    SceneObject* expected;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {"both layers", LayerBit(3) | LayerBit(5), false, near_box, 4.5f},
      {"far layer only", LayerBit(5), false, far_box, 9.5f},
      {"all layers", kAllLayers, false, near_box, 4.5f},
      {"triggers asked for", LayerBit(3), true, zone, 1.5f},
      {"another layer", LayerBit(7), false, nullptr, 0},
      {"no layer", 0, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ray is cast without running a frame first, so a collider must be visible to queries as
    // soon as it is added.
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 50, c.mask, c.hit_triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->scene_object, c.expected);
    ASSERT_NE(hit->collider, nullptr);
    EXPECT_EQ(hit->collider, c.expected->GetComponent<Collider>());
    EXPECT_EQ(hit->component, hit->collider);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along +z, so the z of the hit point equals the
    // distance, and the face that was hit looks back along -z.
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  }
  EXPECT_NE(near_collider, far_collider);
}

TEST_F(PhysicsComponents, ScreenCentreRayHitsWhatTheCameraLooksAt) {
  SceneObject* target = Object("Target", {3, 0, 12});
  AddBox(target, {1, 1, 1});
  const Vec3 eye{0, 4, -4};
  const Mat4 view = Mat4::LookAt(eye, {3, 0, 12}, {0, 1, 0});
  const Mat4 projection = Mat4::Perspective(60 * kDegToRad, 16.0f / 9, 0.1f, 100);
  // Pixel (640, 360) is the middle of a 1280 x 720 screen, so the ray must follow the camera's
  // line of sight. The 0.9999 allows it to be about 0.8 degrees off.
  Ray ray = ScreenRay(view, projection, {640, 360}, {1280, 720});
  EXPECT_GT(Dot(ray.direction, (Vec3{3, 0, 12} - eye).Normalized()), 0.9999f);
  auto hit = physics.Raycast(ray, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->scene_object, target);
}

TEST_F(PhysicsComponents, ObjectDestroyedOrSwitchedOffInsideTriggerLeavesAtMostOnce) {
  enum class Target { Ball, Zone };
  struct Case {
    const char* name;
    Target target;
    std::function<void(Engine&, SceneObject*)> remove;
    // These bounds count exit calls on the zone's recorder and apply only while that recorder
    // still exists. A destroyed ball may or may not be reported as leaving, but one set inactive
    // must be reported exactly once.
    int min_zone_leaves, max_zone_leaves;
  };
  const Case cases[] = {
      {"ball destroyed", Target::Ball, [](Engine& e, SceneObject* o) { e.Destroy(o); }, 0, 1},
      {"ball destroyed at once", Target::Ball, [](Engine& e, SceneObject* o) { e.DestroyImmediate(o); }, 0,
       1},
      {"ball set inactive", Target::Ball, [](Engine&, SceneObject* o) { o->SetActive(false); }, 1, 1},
      {"zone destroyed", Target::Zone, [](Engine& e, SceneObject* o) { e.Destroy(o); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.active_scene().Clear();
    SceneObject* zone = Zone({0, 0, 0});
    // The recorders are held through Ref because a case may destroy either one; the Ref then tests
    // false and its checks are skipped, where a plain pointer would dangle.
    Ref<TriggerRecorder> zone_recorder(zone->GetComponent<TriggerRecorder>());
    SceneObject* ball = Ball({0, 0, 0}, false);
    Ref<TriggerRecorder> ball_recorder(ball->AddComponent<TriggerRecorder>());
    // Both objects sit at the origin and the ball has no gravity, so they overlap from the start
    // and stay that way until the case removes one.
    Frames(2);
    ASSERT_EQ(zone_recorder->Count(true), 1);
    ASSERT_EQ(ball_recorder->Count(true), 1);

    c.remove(engine, c.target == Target::Ball ? ball : zone);
    Frames(5);
    if (zone_recorder) {
      EXPECT_EQ(zone_recorder->Count(true), 1);
      EXPECT_GE(zone_recorder->Count(false), c.min_zone_leaves);
      EXPECT_LE(zone_recorder->Count(false), c.max_zone_leaves);
    }
    if (ball_recorder) {
      EXPECT_EQ(ball_recorder->Count(true), 1);
      EXPECT_LE(ball_recorder->Count(false), 1);
    }
  }
}

TEST_F(PhysicsComponents, BehaviourDestroyingItsOwnTriggerOnEnterIsSafe) {
  SceneObject* zone = Zone({0, 0, 0});
  // This destroys the recorder whose OnTriggerEnter is still running, which is the situation its
  // local copy of on_enter is there for.
  zone->GetComponent<TriggerRecorder>()->on_enter = [this](TriggerRecorder& r) {
    engine.DestroyImmediate(r.scene_object());
  };
  SceneObject* ball = Ball({0, 0, 0}, false);
  auto* ball_recorder = ball->AddComponent<TriggerRecorder>();
  Frames(5);
  // The zone went during its own enter call, so the ball never hears of it.
  EXPECT_TRUE(ball_recorder->calls.empty());
  // Only the ball's body is left.
  EXPECT_EQ(physics.world().body_count(), 1);
}

TEST_F(PhysicsComponents, CodeMovingAnObjectMovesItsBody) {
  struct Case {
    const char* name;
    bool kinematic;   // with a kinematic rigid body
    bool via_parent;  // the parent moves rather than the object
  };
  const Case cases[] = {
      {"static", false, false},
      {"kinematic", true, false},
      {"static child of a moved parent", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.active_scene().Clear();
    SceneObject* parent = Object("Parent", {});
    SceneObject* box = Object("Box", {0, 0, 5}, parent);
    // The flag is written directly, without SetKinematic(), which works here because the collider
    // is added afterwards.
    if (c.kinematic) box->AddComponent<RigidBody>()->isKinematic = true;
    AddBox(box, {1, 1, 1});
    Frames(1);
    auto before = physics.Raycast({0, 0, 0}, {0, 0, 1}, 50);
    ASSERT_TRUE(before.has_value());
    EXPECT_NEAR(before->distance, 4.5f, 1e-3f);

    // Either the box or its parent is pushed 3 m along +z. The box's near face goes from 4.5 to
    // 7.5 both ways, and one frame must be enough for the body to follow.
    Transform& moved = (c.via_parent ? parent : box)->transform;
    moved.SetLocalPosition(moved.local_position + Vec3{0, 0, 3});
    Frames(1);
    auto after = physics.Raycast({0, 0, 0}, {0, 0, 1}, 50);
    ASSERT_TRUE(after.has_value());
    EXPECT_NEAR(after->distance, 7.5f, 1e-3f);
    EXPECT_EQ(after->scene_object, box);
  }
}

TEST_F(PhysicsComponents, WorldScaleSizesTheShapeAndCentreOffsetsIt) {
  SceneObject* parent = Object("Parent", {});
  parent->transform.SetLocalScale({1, 1, 4});
  // Object() takes a world position, so under a parent scaled by 4 the local z is 2.5. That is why
  // the later scale of 2 brings the box to world z 5, with its near face at 5 - 1 = 4.
  SceneObject* box = Object("Box", {0, 0, 10}, parent);  // world z 10
  Collider* c = AddBox(box, {1, 1, 1});
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 50);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 8.0f, 1e-3f);  // half depth 0.5 * 4

  // A scale change by code rebuilds the shape: the box is now at world z 5, 2 deep.
  parent->transform.SetLocalScale({1, 1, 2});
  Frames(1);
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 50);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);

  // The centre offset is in object space, so scaled too: -1 is -2 in the world.
  c->center = {0, 0, -1};
  // A field written directly reaches the body through Refresh(), with no frame needed. The centre
  // moves from z 5 to 3, and half the depth of 2 puts the near face at 2.
  c->Refresh();
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 50);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 2.0f, 1e-3f);
}

TEST_F(PhysicsComponents, GravityAndTimeScaleDecideWhetherABallFalls) {
  struct Case {
    const char* name;
    bool gravity;
    float time_scale;
    bool falls;
  };
  const Case cases[] = {
      {"gravity, running", true, 1, true},
      {"no gravity", false, 1, false},
      {"paused", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.active_scene().Clear();
    // The time scale belongs to the engine and not to the scene, so each case sets it anew.
    engine.SetTimeScale(c.time_scale);
    SceneObject* ball = Ball({0, 10, 0}, c.gravity);
    // Thirty frames are half a second, in which a falling ball drops about 1.2 m, from 10 to below
    // 9.
    Frames(30);
    float y = ball->transform.position().y;
    if (c.falls) {
      EXPECT_LT(y, 9.0f);
    } else {
      EXPECT_FLOAT_EQ(y, 10.0f);
    }
  }
}

TEST_F(PhysicsComponents, RigidBodyVelocityAndDrag) {
  SceneObject* ball = Ball({0, 0, 0}, false);
  auto* rb = ball->GetComponent<RigidBody>();
  // With no gravity and nothing in the way, 4 m/s over 60 frames, or one second, gives 4 m.
  rb->SetVelocity({0, 0, 4});
  Frames(60);
  EXPECT_NEAR(ball->transform.position().z, 4.0f, 0.05f);
  EXPECT_NEAR(rb->velocity().z, 4.0f, 1e-3f);

  // The bound is 0.2 m/s. Exponential decay at 5 per second would leave about 0.7 % of the speed
  // after one second, or 0.03 m/s.
  rb->SetDrag(5);
  Frames(60);
  EXPECT_LT(rb->velocity().Length(), 4.0f * 0.05f);

  // Switched to kinematic, it stops falling under the simulation and follows its transform.
  rb->SetKinematic(true);
  EXPECT_EQ(physics.world().GetKind(ball->GetComponent<Collider>()->body()), BodyKind::Kinematic);
  // Disabling the rigid body does not remove the physics body, which is reached through the
  // collider; it turns static, as for a collider without a rigid body.
  rb->SetEnabled(false);
  EXPECT_EQ(physics.world().GetKind(ball->GetComponent<Collider>()->body()), BodyKind::Static);
}

TEST(PhysicsRegistration, SceneFilesSetFieldsByNameAndCallOperations) {
  RegisterPhysicsTypes();
  RegisterPhysicsTypes();  // twice is harmless
  const TypeInfo* collider_type = Registry::Get().Find("Collider");
  ASSERT_NE(collider_type, nullptr);
  ASSERT_NE(collider_type->load_fields, nullptr);

  struct Case {
    const char* json;
    bool ok;
    ColliderShape shape;
  };
  // A shape may be given by name or by number, 1 being Sphere. An unknown shape name and a
  // misspelt field both have to throw; in those cases the shape column is not compared.
  const Case cases[] = {
      {R"({"shape": "Capsule", "radius": 0.3, "isTrigger": true, "size": [1, 2, 3]})", true,
       ColliderShape::Capsule},
      {R"({"shape": "Plane"})", true, ColliderShape::Plane},
      {R"({"shape": 1})", true, ColliderShape::Sphere},
      {R"({"shape": "Cone"})", false, ColliderShape::Box},
      {R"({"sise": [1, 1, 1]})", false, ColliderShape::Box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Collider collider;
    scene_file::LoadContext ctx;
    auto json = scene_file::Json::parse(c.json);
    // CheckUnknown() comes after the fields have been read, so that a key no field claimed, such
    // as "sise", can be refused. Both steps sit in one lambda so that a throw from either counts.
    auto load = [&] {
      scene_file::FieldReader reader(json, ctx);
      collider_type->load_fields(collider, reader);
      reader.CheckUnknown();
    };
    if (!c.ok) {
      EXPECT_THROW(load(), scene_file::LoadError);
      continue;
    }
    EXPECT_NO_THROW(load());
    EXPECT_EQ(collider.shape, c.shape);
  }

  Engine engine;
  SceneObject* car = engine.active_scene().CreateRoot("Car");
  auto* controller = car->AddComponent<VehicleController>();
  // Operations are addressed as "Component.Operation" on the object, with the argument wrapped in
  // OpArg. The integer 2 must arrive as SteeringMode::SteeringWheel, and the getters must show the
  // new values without a frame being run.
  EXPECT_TRUE(CallOperation(*car, "VehicleController.SetControllerEnabled", OpArg(false)));
  EXPECT_TRUE(CallOperation(*car, "VehicleController.SetDrag", OpArg(5.0f)));
  EXPECT_TRUE(CallOperation(*car, "VehicleController.SetSteeringMode", OpArg(2)));
  EXPECT_FALSE(controller->controller_enabled());
  EXPECT_FLOAT_EQ(controller->drag(), 5.0f);
  EXPECT_EQ(controller->steering_mode(), SteeringMode::SteeringWheel);
}

}  // namespace
}  // namespace engine::physics
