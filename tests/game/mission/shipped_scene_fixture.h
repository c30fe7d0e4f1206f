// The shipped gameplay scene loaded from content/, its mission controller and walking player at
// hand, the welcome put away; levels are reached as the road's two objectives would reach them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/first_person_controller.h"
#include "engine/scene_file/loader.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_debug.h"
#include "tests/support/game_fixture.h"

class ShippedScene : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    player = engine.FindComponent<engine::physics::FirstPersonController>();
    ASSERT_NE(player, nullptr);
    Obj("/UI/Welcome")->SetActive(false);
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }

  // Chooses the level and does the two road objectives (the car, the drive).
  const Level_Data& Arrive(int n) {
    Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(n);
    gc->TaskComplete();
    gc->TaskComplete();
    Frames(1);
    return gc->Levels[n - 1];
  }
  // Stands `distance` from the object on the side towards `from` and looks at it.
  void AimFrom(engine::SceneObject* target, engine::Vec3 from, float distance) {
    const engine::Vec3 p = target->transform.position();
    engine::Vec3 d{from.x - p.x, 0, from.z - p.z};
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    d = {d.x / len, 0, d.z / len};
    player->Teleport({p.x + d.x * distance, 0.1f, p.z + d.z * distance}, engine::Quat{});
    Frames(2);
    player->LookAtObject(target);
    Frames(2);
  }

  GameController* gc = nullptr;
  engine::physics::FirstPersonController* player = nullptr;
};
