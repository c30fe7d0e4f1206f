// A physics test's start: an engine with its physics module, objects made at a place, and whole
// frames stepped at 60 a second.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics_components.h"

namespace engine::physics {

class PhysicsSceneTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  SceneObject* Object(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
    SceneObject* o = parent ? parent->CreateChild(name) : engine.active_scene().CreateRoot(name);
    o->transform.SetPosition(position);
    return o;
  }

  Engine engine;
  PhysicsModule& physics = engine.Module<PhysicsModule>();
};

}  // namespace engine::physics
