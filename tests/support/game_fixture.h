// A headless game test: an engine on a manual clock, a temporary data folder, every type
// registered, a fresh session, and a scene loaded from tests/fixtures.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/platform/application.h"
#include "engine/scene_file/loader.h"
#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() {
    engine::SetLogEcho(false);
    char tmpl[] = "/tmp/sablewick-test-XXXXXX";
    data_dir = mkdtemp(tmpl);
    engine::platform::SetPersistentDataPath(data_dir);
    GameManager_Utility::Instance().Reset();
    SaveData::Instance.reset();
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  ~GameFixture() override {
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
    engine::platform::SetPersistentDataPath("");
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

  std::string data_dir;
  engine::LogCapture log;
  engine::Engine engine;
};
