// The physics frame skips bodies whose objects did not move and keeps no broadphase pairs
// between bodies that cannot touch in a way that matters. These cases check that every way of
// moving an object still reaches its body in the very next step, also after quiet frames, and
// that the pairs a trigger or a falling body needs are still made.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics_components.h"
#include "tests/engine/physics/physics_scene_fixture.h"

namespace engine::physics {
namespace {

class Entries : public Behaviour {
  SW_COMPONENT(Entries)

  std::vector<std::string> entered;  // the other side's names, in order
  void OnTriggerEnter(Component& other) override { entered.push_back(other.scene_object()->name); }
};

class BodySyncTest : public PhysicsSceneTest {
 protected:
  Collider* AddBox(SceneObject* o, Vec3 size, bool trigger = false) {
    auto* c = o->AddComponent<Collider>();
    c->size = size;
    c->isTrigger = trigger;
    c->Refresh();  // the fields were set after the body was made
    return c;
  }

  // Distance along +z from the origin to the first body on `mask`; -1 for none.
  float Hit(uint32_t mask = kAllLayers) {
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, mask);
    return hit ? hit->distance : -1.0f;
  }
};

// A unit box at world z 5 under Parent under Grand (both at the origin), and a spare object
// Elsewhere at z 3, so the ray from the origin along +z meets the box's near face at 4.5.
struct Rig {
  SceneObject* grand;
  SceneObject* parent;
  SceneObject* box;
  SceneObject* elsewhere;
};

TEST_F(BodySyncTest, EveryWayOfMovingAnObjectReachesItsBodyInTheNextStep) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> move;
    float distance;           // after the move
    float half_depth = 0.5f;  // of the box after the move
    uint32_t mask = kAllLayers;
  };
  const Case cases[] = {
      {"teleport by a script",
       [](Rig& r) {
         r.box->transform.SetPosition({0, 0, 8});
       },
       7.5f},
      {"own local field written",
       [](Rig& r) {
         r.box->transform.SetLocalPosition(r.box->transform.local_position + Vec3{0, 0, 3});
       },
       7.5f},
      {"parent moved",
       [](Rig& r) {
         r.parent->transform.SetLocalPosition({0, 0, 3});
       },
       7.5f},
      {"grandparent moved",
       [](Rig& r) {
         r.grand->transform.SetLocalPosition({0, 0, 3});
       },
       7.5f},
      {"grandparent turned half round",
       [](Rig& r) {
         r.grand->transform.SetLocalPosition({0, 0, 13});
         r.grand->transform.SetLocalRotation(Quat::Euler({0, 180, 0}));  // the box at 13 - 5
       },
       7.5f},
      {"re-parented under a moved object, local place kept",
       [](Rig& r) { r.box->SetParent(r.elsewhere, false); }, 7.5f},
      {"re-parented keeping its world place", [](Rig& r) { r.box->SetParent(r.elsewhere, true); }, 4.5f},
      {"parent re-scaled",
       [](Rig& r) {
         r.parent->transform.SetLocalScale({2, 2, 2});
       },
       9.0f, 1.0f},
      {"moved to another layer", [](Rig& r) { r.box->SetLayer(3); }, 4.5f, 0.5f, LayerBit(3)},
      // The physics checks only what moved when it took the moved list last itself.
      {"parent moved, then the moved list taken elsewhere",
       [](Rig& r) {
         r.parent->transform.SetLocalPosition({0, 0, 3});
         Transform::TakeMovedTransforms();
       },
       7.5f},
      {"moved while its object was inactive",
       [this](Rig& r) {
         r.box->SetActive(false);
         Frames(1);
         r.box->transform.SetLocalPosition({0, 0, 8});
         Frames(1);
         r.box->SetActive(true);
       },
       7.5f},
      {"moved while its parent was inactive",
       [this](Rig& r) {
         r.parent->SetActive(false);
         Frames(1);
         r.parent->transform.SetLocalPosition({0, 0, 3});
         Frames(1);
         r.parent->SetActive(true);
       },
       7.5f},
      {"moved while the collider was disabled",
       [this](Rig& r) {
         r.box->GetComponent<Collider>()->SetEnabled(false);
         Frames(1);
         r.box->transform.SetPosition({0, 0, 8});
         Frames(1);
         r.box->GetComponent<Collider>()->SetEnabled(true);
       },
       7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.active_scene().Clear();
    Rig r;
    r.grand = Object("Grand", {});
    r.parent = Object("Parent", {}, r.grand);
    r.box = Object("Box", {0, 0, 5}, r.parent);
    r.elsewhere = Object("Elsewhere", {0, 0, 3});
    AddBox(r.box, {1, 1, 1});
    Frames(1);
    ASSERT_NEAR(Hit(), 4.5f, 1e-3f);
    Frames(10);  // quiet frames: nothing is pushed

    c.move(r);
    Frames(1);
    EXPECT_NEAR(Hit(c.mask), c.distance, 1e-3f);

    // After more quiet frames a second move is seen just as well.
    Frames(10);
    r.box->transform.SetPosition({0, 0, 12});
    Frames(1);
    EXPECT_NEAR(Hit(c.mask), 12 - c.half_depth, 1e-3f);
  }
}

TEST_F(BodySyncTest, TriggersMeetWhatCanMoveAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(SceneObject*)> make;  // turns the visitor into its kind
    bool enters;
  };
  const Case cases[] = {
      {"static box", [](SceneObject*) {}, false},
      {"kinematic box", [](SceneObject* o) { o->AddComponent<RigidBody>()->SetKinematic(true); }, true},
      {"dynamic box at rest", [](SceneObject* o) { o->AddComponent<RigidBody>()->SetUseGravity(false); },
       true},
      {"another trigger",
       [](SceneObject* o) {
         Collider* c = o->GetComponent<Collider>();
         c->isTrigger = true;
         c->Refresh();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.active_scene().Clear();
    SceneObject* visitor = Object("Visitor", {0, 0, 0});
    AddBox(visitor, {1, 1, 1});
    c.make(visitor);
    SceneObject* zone = Object("Zone", {20, 0, 0});
    AddBox(zone, {4, 2, 4}, true);
    auto* entries = zone->AddComponent<Entries>();
    Frames(30);  // everything settles and sleeps where it can

    zone->transform.SetPosition({0, 0, 0});  // the trigger is moved by code onto the visitor
    Frames(2);
    EXPECT_EQ(entries->entered.size(), c.enters ? 1u : 0u);
  }
}

TEST_F(BodySyncTest, StaticBodiesThatBecomeDynamicMeetTheStaticWorld) {
  struct Case {
    const char* name;
    float start_y;  // of the box's centre, above another static box on the static ground
  };
  const Case cases[] = {
      {"falls onto it", 3.0f},
      // Sunk into the other box while both were static (no pair between two statics): once
      // it can move it must be pushed out, not fall through.
      {"pushed out of it", 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.active_scene().Clear();
    AddBox(Object("Ground", {0, -0.5f, 0}), {20, 1, 20});
    AddBox(Object("Other", {5, 0.5f, 0}), {1, 1, 1});
    SceneObject* box = Object("Box", {5, c.start_y, 0});
    AddBox(box, {1, 1, 1});
    Frames(30);
    EXPECT_NEAR(box->transform.position().y, c.start_y, 1e-4f);  // static: stays

    box->AddComponent<RigidBody>();
    Frames(180);
    EXPECT_NEAR(box->transform.position().y, 1.5f, 0.05f);  // resting on the other box
    EXPECT_NEAR(box->transform.position().x, 5.0f, 0.05f);
  }
}

}  // namespace
}  // namespace engine::physics
