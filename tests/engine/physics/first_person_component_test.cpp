// The walking player's component in a running engine: the footstep rule, walking and looking
// in the picture's directions, LookAt for aiming, teleports, and leaving the world while inactive.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input_module.h"
#include "engine/physics/physics_components.h"

namespace engine::physics {
namespace {

// A steady looping tone standing in for the program's sound.
std::vector<float> TestLoop(int rate) { return std::vector<float>(static_cast<size_t>(rate), 0.25f); }
// Initialising this constant is what registers the clip; the comma operator drops the call's
// result and leaves true. The name has to match the one the fixture gives the footstep source.
const bool kTestLoopRegistered = (audio::RegisterGeneratedClip("test_loop", TestLoop, true), true);

constexpr float kDt = 1.0f / 60.0f;
constexpr float kEyeHeight = 1.6f;

class FirstPersonComponent : public ::testing::Test {
 protected:
  // The player is put together outside the scene and handed over last, so its controller already
  // holds its references on entering. The raw pointers stay good through the moves, because moving
  // a unique_ptr passes on ownership and leaves the object where it is.
  FirstPersonComponent() {
    SceneObject* ground = engine.active_scene().CreateRoot("Ground");
    ground->transform.SetLocalPosition({0, -0.5f, 0});
    auto floor = std::make_unique<Collider>();
    // One unit thick and centred at -0.5, which puts the walking surface at y = 0, the height the
    // tests teleport the feet to.
    floor->size = {200, 1, 200};
    ground->AddComponent(std::move(floor));

    auto root = std::make_unique<SceneObject>("Player");
    root->tag = "Player";
    pivot = root->CreateChild("Pivot");
    pivot->transform.SetLocalPosition({0, kEyeHeight, 0});
    SceneObject* feet = root->CreateChild("Feet");
    auto source = std::make_unique<audio::AudioSource>();
    source->clip = "test_loop";
    source->loop = true;
    steps = static_cast<audio::AudioSource*>(feet->AddComponent(std::move(source)));
    auto c = std::make_unique<FirstPersonController>();
    c->cameraPivot = Ref<SceneObject>(pivot);
    c->footsteps = Ref<audio::AudioSource>(steps);
    fps = static_cast<FirstPersonController*>(root->AddComponent(std::move(c)));
    player = engine.active_scene().AddRoot(std::move(root));
    Frames(10);
  }

  input::Input& In() { return input::GetInput(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      In().BeginFrame();
      engine.Step(kDt);
    }
  }
  // One frame with these key changes.
  void Frame(const std::vector<std::pair<const char*, bool>>& keys) {
    In().BeginFrame();
    // A failed ASSERT_TRUE returns from this helper only: the step is skipped and the failure
    // recorded, but the calling test goes on.
    for (auto& [key, down] : keys) ASSERT_TRUE(In().InjectKey(key, down));
    engine.Step(kDt);
  }

  Engine engine;
  SceneObject* player = nullptr;
  SceneObject* pivot = nullptr;
  audio::AudioSource* steps = nullptr;
  FirstPersonController* fps = nullptr;
};

TEST_F(FirstPersonComponent, FootstepsFollowForwardAndBackwardInputOnly) {
  struct Step {
    // Changes, not the keys held: an empty list leaves earlier keys down, so W pressed and then {}
    // still expects sound.
    std::vector<std::pair<const char*, bool>> keys;
    bool playing;
  };
  struct Case {
    const char* name;
    bool mute;
    std::vector<Step> frames;
  };
  const std::vector<Case> cases = {
      {"forward starts them", false, {{{{"W", true}}, true}, {{}, true}}},
      {"backward starts them", false, {{{{"S", true}}, true}}},
      {"letting go stops them", false, {{{{"W", true}}, true}, {{{"W", false}}, false}, {{}, false}}},
      {"sideways alone never starts them",
       false,
       {{{{"D", true}}, false}, {{}, false}, {{{"A", true}}, false}}},
      {"sideways keeps no step going once forward stops",
       false,
       {{{{"W", true}, {"D", true}}, true}, {{{"W", false}}, false}, {{}, false}}},
      {"stopped between presses starts again",
       false,
       {{{{"W", true}}, true}, {{{"W", false}}, false}, {{{"S", true}}, true}}},
      {"quiet shoes keep them silent", true, {{{{"W", true}}, false}, {{}, false}, {{{"S", true}}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fps->FootSoundMute = c.mute;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(i);
      Frame(c.frames[i].keys);
      // Checked right after the step that carried the key change, so neither starting nor stopping
      // may lag by a frame.
      EXPECT_EQ(steps->isPlaying(), c.frames[i].playing);
    }
    // One player serves all the cases, so each ends by releasing all four keys, whichever it
    // pressed. The mute is lifted once the keys are up, and the extra frame and assertion make
    // sure no sound carries into the next case.
    Frame({{"W", false}, {"S", false}, {"A", false}, {"D", false}});
    fps->FootSoundMute = false;
    Frame({});
    ASSERT_FALSE(steps->isPlaying());
  }
}

TEST_F(FirstPersonComponent, WalksAlongThePicturesForwardAndRight) {
  struct Case {
    const char* name;
    float yaw;
    const char* key;
    Vec3 direction;  // in the world
  };
  const Case cases[] = {
      {"forward facing +z", 0, "W", {0, 0, 1}},
      {"right facing +z", 0, "D", {1, 0, 0}},
      {"forward facing +x", 90, "W", {1, 0, 0}},
      {"left facing +x", 90, "A", {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fps->Teleport({0, 0, 0}, Quat::Euler({0, c.yaw, 0}));
    Frames(5);
    const Vec3 start = player->transform.position();
    Frame({{c.key, true}});
    Frames(60);
    Frame({{c.key, false}});
    Vec3 moved = player->transform.position() - start;
    // Height is dropped so that settling on the floor cannot tilt the direction compared below.
    moved.y = 0;
    // The key is down for 61 steps, about a second, so this asks for a walking speed of roughly 3
    // units per second or more.
    EXPECT_GT(moved.Length(), 3.0f);
    EXPECT_GT(Dot(moved.Normalized(), c.direction), 0.99f);
    // What the camera shows as its right is the way D walks.
    if (std::string(c.key) == "D") {
      EXPECT_GT(Dot(pivot->transform.right(), c.direction), 0.99f);
    }
  }
}

TEST_F(FirstPersonComponent, MouseTurnsTheRootAndTiltsThePivotWithinLimits) {
  In().SetMouseCaptured(true);
  In().BeginFrame();
  In().InjectMouseMotion({50, 0});  // LookX 5 at the default binding
  engine.Step(kDt);
  // The heading starts at 0, so the whole turn comes from this one motion: 5 on the look axis
  // times the sensitivity.
  EXPECT_NEAR(fps->yaw(), 5 * fps->lookSensitivity, 1e-3f);
  EXPECT_NEAR(player->transform.rotation().ToEuler().y, fps->yaw(), 1e-3f);

  In().BeginFrame();
  In().InjectMouseMotion({0, 100000});  // far down: held at the limit
  engine.Step(kDt);
  EXPECT_FLOAT_EQ(fps->pitch(), FirstPersonController::kMaxPitch);
  // Positive pitch looks down. A forward y below -0.98 means more than about 78 degrees, so
  // lowering kMaxPitch under that breaks this check.
  EXPECT_LT(pivot->transform.forward().y, -0.98f);

  In().BeginFrame();
  In().InjectMouseMotion({0, -200000});
  engine.Step(kDt);
  EXPECT_FLOAT_EQ(fps->pitch(), -FirstPersonController::kMaxPitch);
}

TEST_F(FirstPersonComponent, LookAtPointsTheCameraAtTheTarget) {
  struct Case {
    const char* name;
    Vec3 offset;  // from the eye
    // In degrees: yaw 0 faces +z and grows toward +x, and pitch grows downward. {0, -3, 3} drops
    // as far as it goes ahead, hence 45; {-4, 4, 0} gives -90 and -45.
    float yaw, pitch;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 5}, 0, 0},        {"to the right", {5, 0, 0}, 90, 0}, {"behind", {0, 0, -5}, 180, 0},
      {"down ahead", {0, -3, 3}, 0, 45}, {"up left", {-4, 4, 0}, -90, -45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 eye = pivot->transform.position();
    // No frame is stepped before the checks, so LookAt has to turn the root and the pivot at once.
    fps->LookAt(eye + c.offset);
    // The remainder compares headings modulo a full turn: a yaw of -180 for the expected 180
    // differs by -360, which leaves 0.
    EXPECT_NEAR(std::remainder(fps->yaw() - c.yaw, 360.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(fps->pitch(), c.pitch, 1e-2f);
    EXPECT_GT(Dot(pivot->transform.forward(), c.offset.Normalized()), 0.9999f);
  }
  // Straight down is beyond the limit: as far as it goes.
  fps->LookAt(pivot->transform.position() + Vec3{0, -10, 0.001f});
  // The target lies about 89.99 degrees down; its tiny z offset still gives it a definite heading.
  EXPECT_FLOAT_EQ(fps->pitch(), FirstPersonController::kMaxPitch);
}

TEST_F(FirstPersonComponent, TeleportPlacesFeetAndHeading) {
  fps->Teleport({10, 0, -4}, Quat::Euler({0, -90, 0}));
  Frames(1);
  EXPECT_NEAR(fps->yaw(), -90.0f, 1e-3f);
  EXPECT_LT((player->transform.position() - Vec3{10, 0, -4}).Length(), 0.05f);
  ASSERT_NE(fps->character(), nullptr);
  EXPECT_LT((fps->character()->position() - Vec3{10, 0, -4}).Length(), 0.05f);
  EXPECT_LT(fps->character()->velocity().Length(), 0.1f);
}

TEST_F(FirstPersonComponent, InactivePlayerIsOutOfTheWorldAndComesBackWhereItWasPut) {
  PhysicsModule& physics = engine.Module<PhysicsModule>();
  const int bodies = physics.world().body_count();
  // The ray runs from y = 5 to y = -5 and so crosses both player and floor; the player has to be
  // the nearer hit.
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10).has_value());
  EXPECT_EQ(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10)->scene_object, player);

  // Walking, then switched off (getting into the car): out of the world, footsteps stopped.
  Frame({{"W", true}});
  ASSERT_TRUE(steps->isPlaying());
  player->SetActive(false);
  // No frame is stepped after SetActive, so the body, the character and the sound must be gone by
  // the time it returns.
  EXPECT_EQ(physics.world().body_count(), bodies - 1);
  EXPECT_EQ(fps->character(), nullptr);
  EXPECT_FALSE(steps->isPlaying());
  // Released while the player is away; a W still held would walk it off its new place in the
  // frames stepped after the return.
  Frame({{"W", false}});

  // Put somewhere while inactive, then switched on (leaving the car).
  player->transform.SetPositionAndRotation({30, 0, 30}, Quat::Euler({0, 45, 0}));
  player->SetActive(true);
  Frames(2);
  ASSERT_NE(fps->character(), nullptr);
  EXPECT_LT((fps->character()->position() - Vec3{30, 0, 30}).Length(), 0.05f);
  EXPECT_NEAR(fps->yaw(), 45.0f, 1e-3f);
  auto hit = physics.Raycast({30, 5, 30}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->scene_object, player);
  EXPECT_EQ(hit->component, fps);
  // A hit on the character names the controller as its component and has no collider, so code
  // handling hits must check collider before using it.
  EXPECT_EQ(hit->collider, nullptr);
}

}  // namespace
}  // namespace engine::physics
