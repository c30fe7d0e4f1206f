// A headless game test: an engine on a manual clock, a temporary data folder, the process-wide
// state of every layer as a fresh process has it, every type registered, and a scene loaded
// from tests/fixtures.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/platform/application.h"
#include "engine/scene_file/loader.h"
#include "tests/support/data_dir.h"
#include "tests/support/reset.h"

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() {
    test_support::ResetProcessState();
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }

  void Load(const std::string& scene) {
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(scene, &err)) << err;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
  }
  // Steps whole frames covering `seconds` of unscaled time.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  // Frames as a player's come: the input's frame begins before each step, so injected keys are
  // seen as pressed and released.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine::input::GetInput().BeginFrame();
      engine.Step(1.0f / 60.0f);
    }
  }
  static void Key(const char* key, bool down) { engine::input::GetInput().InjectKey(key, down); }
  // One press and release of `key` over two frames.
  void Tap(const char* key) {
    engine::input::GetInput().BeginFrame();
    Key(key, true);
    engine.Step(1.0f / 60.0f);
    Key(key, false);
    Step(1);
  }
  engine::SceneObject* Obj(const std::string& path) {
    engine::SceneObject* o = engine.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool Active(const std::string& path) {
    engine::SceneObject* o = Obj(path);
    return o && o->active_in_hierarchy();
  }
  std::string SaveFile() const { return data_dir + "/SavedGame.json"; }

  const test_support::DataDir data_folder{"test"};
  const std::string data_dir = data_folder.path();
  engine::LogCapture log;
  engine::Engine engine;
};
