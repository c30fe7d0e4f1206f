// The same game at any frame rate: the shipped gameplay scene played with the same inputs over
// the same game time at 30, 60 and 144 frames a second gives the same lock-pick game, the same
// drive and the same walk. Every input changes on a sixth of a second, where frames of all three
// rates begin, and the outcomes are read there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/first_person_controller.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/platform/preference_store.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_manager.h"
#include "game/lockpick/pin.h"
#include "game/menus/game_settings.h"
#include "game/mission/game_controller.h"
#include "game/state/progress.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/game_fixture.h"
#include "ui_toolkit/shared_random.h"

namespace {

using engine::Vec3;

constexpr int kRates[] = {30, 60, 144};
constexpr int kSamplesPerSecond = 6;  // a sixth of a second begins a frame at every rate

// What is held from a time on (seconds of game time, multiples of 1/6).
struct Hold {
  double from, to;
  const char* key;
};

class FrameRate : public GameFixture {
 protected:
  void SetUp() override { engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR); }
  void TearDown() override {
    ReleaseAll();
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }

  // A fresh start of the gameplay scene (the saved car parked at the hideout).
  void StartScene() {
    ReleaseAll();
    Progress::EnsureLoaded().GotCar = true;
    SaveLoad::SaveProgress();
    Progress::ForgetRun();
    Load("Sablewick");
    SharedRandom::Seed(7);
  }
  void ReleaseAll() {
    for (const char* k : {"W", "A", "S", "D", "LeftShift"}) Key(k, false);
    engine::input::GetInput().InjectGamepadAxis(engine::input::GamepadAxis::RightX, 0);
  }

  // Plays `seconds` at `fps` with `holds` and `at` (called once at each whole sample, before
  // that frame), and returns `sample()` read at every sixth of a second.
  template <class T>
  std::vector<T> Play(int fps, double seconds, const std::vector<Hold>& holds,
                      const std::function<void(int sample)>& at, const std::function<T()>& sample) {
    std::vector<T> out;
    const int frames = static_cast<int>(std::lround(seconds * fps));
    const int per_sample = fps / kSamplesPerSecond;
    for (int i = 0; i <= frames; ++i) {
      const double t = static_cast<double>(i) / fps;
      if (i % per_sample == 0) {
        out.push_back(sample());
        if (at) at(i / per_sample);
      }
      if (i == frames) break;
      engine::input::GetInput().BeginFrame();
      for (const Hold& h : holds) {
        bool down = false;
        for (const Hold& other : holds)
          if (std::string(other.key) == h.key) down = down || (t >= other.from - 1e-9 && t < other.to - 1e-9);
        Key(h.key, down);
      }
      engine.Step(1.0f / static_cast<float>(fps));
    }
    return out;
  }
};

struct LockState {
  float pick, lock, forceTime;
  bool running;
};

TEST_F(FrameRate, LockPickGameIsTheSameAtEveryRate) {
  // A: swing left 2 s; pressure far from the sweet spot past the force time (the break snaps
  // the pick back to the middle); D to the sweet spot and pressure until it opens.
  std::vector<std::vector<LockState>> runs;
  for (int fps : kRates) {
    SCOPED_TRACE(fps);
    StartScene();
    Frames(2);
    LockManager* manager = Obj("/LockPickManager")->GetComponent<LockManager>();
    manager->OpenAt(Obj("/Player"));
    Lock* lock = manager->gameLock.get();
    ASSERT_NE(lock, nullptr);
    Pin* pin = lock->gamePin.get();
    lock->currentSweetSpotMin = 20;
    lock->currentSweetSpotMax = 24;
    const std::vector<Hold> holds = {
        {0, 2, "A"},
        {2.5, 5.5, "W"},
        {6, 6 + 22 / 6.0, "D"},
        {10, 13.5, "W"},
    };
    runs.push_back(Play<LockState>(fps, 14.5, holds, nullptr, [&] {
      return LockState{pin->currentAngle, lock->currentAngle, lock->forceTime, manager->isRunning};
    }));
    if (getenv("SW_FRAME_RATE_PRINT"))
      for (size_t i = 0; i < runs.back().size(); i += 3)
        printf("%d fps %.2f s: pick %.3f lock %.3f force %.3f %s\n", fps, i / 6.0, runs.back()[i].pick,
               runs.back()[i].lock, runs.back()[i].forceTime, runs.back()[i].running ? "running" : "done");
    // Two seconds of A: 120 steps of 0.1 degrees.
    EXPECT_NEAR(runs.back()[12].pick, -12.0f, 1e-3f);
    EXPECT_FALSE(runs.back().back().running) << "the lock opened";
  }
  for (size_t r = 1; r < runs.size(); ++r)
    for (size_t s = 0; s < runs[0].size(); ++s) {
      SCOPED_TRACE(std::to_string(kRates[r]) + " fps at " + std::to_string(s / 6.0) + " s");
      EXPECT_EQ(runs[r][s].running, runs[0][s].running);
      // Once won, the end sequence hands back on a frame (the lock then stands hidden).
      if (!runs[0][s].running) continue;
      EXPECT_NEAR(runs[r][s].pick, runs[0][s].pick, 1e-3f);
      EXPECT_NEAR(runs[r][s].lock, runs[0][s].lock, 1e-3f);
      EXPECT_NEAR(runs[r][s].forceTime, runs[0][s].forceTime, 1e-4f);
    }
}

struct Pose2 {
  Vec3 p;
  float yaw;
};

float Yaw(const engine::Transform& t) { return t.rotation().ToEuler().y; }
float AngleGap(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

// The largest gaps between the runs at other rates and the first, for the log.
void PrintGaps(const char* what, const std::vector<std::vector<Pose2>>& runs) {
  if (!getenv("SW_FRAME_RATE_PRINT")) return;
  for (size_t r = 1; r < runs.size(); ++r) {
    float gap = 0, turn = 0;
    for (size_t s = 6; s < runs[0].size(); ++s) {
      gap = std::max(gap, (runs[r][s].p - runs[0][s].p).Length());
      turn = std::max(turn, AngleGap(runs[r][s].yaw, runs[0][s].yaw));
    }
    const Vec3 a = runs[0].back().p, b = runs[r].back().p;
    printf("%s: %d fps against 30 fps: largest gap %.4f m, %.3f deg; end (%.3f, %.3f) against (%.3f, %.3f)\n",
           what, kRates[r], gap, turn, b.x, b.z, a.x, a.z);
  }
}

TEST_F(FrameRate, DriveFollowsTheSamePathAtEveryRate) {
  // Settle on the springs, get in at 1.5 s, then throttle, steer right, brake, steer left: by
  // keys, and by the pointer in the mouse steering mode (a move of the mouse at a sample time
  // steers from that frame on, as a key pressed then does).
  struct Steering {
    const char* name;
    int controls;  // the "Controls" setting
    std::vector<Hold> holds;
    std::vector<std::pair<int, float>> mouse;  // from sample n, the pointer at x (of 1280)
  };
  const std::vector<Steering> ways = {
      {"keys", 0, {{2, 5, "W"}, {3, 4, "D"}, {5, 6, "S"}, {6, 8, "W"}, {6.5, 7.5, "A"}}, {}},
      {"mouse",
       1,
       {{2, 5, "W"}, {5, 6, "S"}, {6, 8, "W"}},
       {{0, 640}, {18, 1100}, {21, 900}, {24, 640}, {39, 200}, {42, 420}, {45, 640}}},
  };
  engine::input::Input& in = engine::input::GetInput();
  for (const Steering& way : ways) {
    SCOPED_TRACE(way.name);
    engine::platform::Preferences().SetInt(GameSettings::kControls, way.controls);
    std::vector<std::vector<Pose2>> runs;
    for (int fps : kRates) {
      SCOPED_TRACE(fps);
      StartScene();
      auto* car = Obj("/Car")->GetComponent<engine::physics::VehicleController>();
      ASSERT_NE(car, nullptr);
      runs.push_back(Play<Pose2>(
          fps, 9, way.holds,
          [&](int sample) {
            for (const auto& [from, x] : way.mouse)
              if (sample == from) in.InjectMouseMove({x, 360});
            if (sample != 9) return;
            GameController* gc = GameController::Instance.get();
            ASSERT_NE(gc, nullptr);
            gc->OpenCloseCarDoor();
          },
          [&] {
            return Pose2{car->transform().position(), Yaw(car->transform())};
          }));
      const Vec3 moved = runs.back().back().p - runs.back()[12].p;
      EXPECT_GT(std::hypot(moved.x, moved.z), 10.0f) << "the car drove off";
      float turned = 0;
      for (const Pose2& at : runs.back()) turned = std::max(turned, AngleGap(at.yaw, runs.back()[12].yaw));
      EXPECT_GT(turned, 5.0f) << "and turned";
    }
    PrintGaps(way.name, runs);
    // From a second on: the scene's first frame starts the parked car after that frame's physics
    // steps, which a frame of a different length cuts differently (the settle differs by about a
    // centimetre for a few frames, then not at all).
    for (size_t r = 1; r < runs.size(); ++r)
      for (size_t s = 6; s < runs[0].size(); ++s) {
        SCOPED_TRACE(std::to_string(kRates[r]) + " fps at " + std::to_string(s / 6.0) + " s");
        EXPECT_LT((runs[r][s].p - runs[0][s].p).Length(), 0.01f);
        EXPECT_LT(AngleGap(runs[r][s].yaw, runs[0][s].yaw), 0.1f);
      }
  }
  engine::platform::ResetPreferences();
}

TEST_F(FrameRate, WalkEndsInTheSamePlaceAtEveryRate) {
  std::vector<std::vector<Pose2>> runs;
  for (int fps : kRates) {
    SCOPED_TRACE(fps);
    StartScene();
    auto* walker = Obj("/Player")->GetComponent<engine::physics::FirstPersonController>();
    ASSERT_NE(walker, nullptr);
    engine::input::Input& in = engine::input::GetInput();
    // Forward 1 s, a sprint, a turn on the pad's right stick while standing, forward again,
    // and a step to the side.
    const std::vector<Hold> holds = {
        {1, 3, "W"},
        {2, 2.5, "LeftShift"},
        {4, 5, "W"},
        {5, 5.5, "D"},
    };
    runs.push_back(Play<Pose2>(
        fps, 6, holds,
        [&](int sample) {
          if (sample == 18) in.InjectGamepadAxis(engine::input::GamepadAxis::RightX, 1);
          if (sample == 21) in.InjectGamepadAxis(engine::input::GamepadAxis::RightX, 0);
        },
        [&] {
          return Pose2{walker->transform().position(), walker->yaw()};
        }));
    const Vec3 moved = runs.back().back().p - runs.back().front().p;
    EXPECT_GT(std::hypot(moved.x, moved.z), 5.0f) << "the player walked";
    EXPECT_GT(AngleGap(runs.back().back().yaw, runs.back().front().yaw), 10.0f) << "and turned";
  }
  PrintGaps("walk", runs);
  for (size_t r = 1; r < runs.size(); ++r)
    for (size_t s = 0; s < runs[0].size(); ++s) {
      SCOPED_TRACE(std::to_string(kRates[r]) + " fps at " + std::to_string(s / 6.0) + " s");
      EXPECT_LT((runs[r][s].p - runs[0][s].p).Length(), 0.01f);
      EXPECT_LT(AngleGap(runs[r][s].yaw, runs[0][s].yaw), 0.1f);
    }
}

}  // namespace
