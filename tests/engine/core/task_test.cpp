// Stepped tasks and delayed calls: when they run, game time against real time, stopping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {
namespace {

// Checks when coroutine tasks and delayed calls run, with the engine stepped by hand so that each
// wait turns into a number of frames. Runner's tasks write markers to its log around their
// co_awaits, and Ping and Stop are registered as operations so that Invoke can find them by name.
// A test starts something, advances with Frames, and then reads the log, the ping count or the
// number of running tasks.
class Runner : public Behaviour {
  SW_COMPONENT(Runner)
  std::vector<std::string> log;
  int pings = 0;
  void Ping() {
    log.push_back("ping@" + std::to_string(GetTime().frame_count));
    ++pings;
  }
  void Stop() { CancelInvoke(); }

  Task Steps(float game_wait, float real_wait) {
    log.push_back("begin");
    co_await NextFrame{};
    log.push_back("next");
    co_await WaitForSeconds{game_wait};
    log.push_back("game");
    co_await WaitForRealSeconds{real_wait};
    log.push_back("real");
  }
  Task Child() {
    log.push_back("child-begin");
    co_await WaitForSeconds{0.1f};
    log.push_back("child-end");
  }
  Task Parent() {
    log.push_back("parent-begin");
    co_await Child();
    log.push_back("parent-end");
  }
  Task Forever() {
    for (;;) {
      log.push_back("tick");
      // Gives control back once per frame; without it the loop would never return to the engine.
      // The task ends only when it is stopped from outside.
      co_await NextFrame{};
    }
  }
};

class TaskTest : public ::testing::Test {
 protected:
  TaskTest() {
    SetLogEcho(false);
    TypeBuilder<Runner>().Op("Ping", &Runner::Ping).Op("Stop", &Runner::Stop);
    runner = engine.active_scene().CreateRoot("R")->AddComponent<Runner>();
    clock = static_cast<ManualClock*>(&engine.clock());
  }
  void Frames(int n, float dt = 1 / 60.f) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }
  bool Has(const std::string& what) const {
    return std::find(runner->log.begin(), runner->log.end(), what) != runner->log.end();
  }
  Engine engine;
  Runner* runner;
  ManualClock* clock;
};

TEST_F(TaskTest, FirstPortionRunsInsideStartTask) {
  runner->StartTask(runner->Steps(1, 1));
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin"}));
  Frames(1);
  EXPECT_TRUE(Has("next"));
}

// The 120 frames at scale zero are two real seconds, yet they take nothing off the half second of
// game time, which still needs its full 30 frames afterwards.
TEST_F(TaskTest, GameWaitStandsStillAtTimeScaleZeroButRealWaitDoesNot) {
  runner->StartTask(runner->Steps(0.5f, 0.5f));
  Frames(1);
  engine.SetTimeScale(0);
  Frames(120);
  EXPECT_FALSE(Has("game"));
  engine.SetTimeScale(1);
  int frames = 0;
  // The limit makes a wait that never ends fail the check below instead of hanging the test.
  while (!Has("game") && frames < 100) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 30);  // 0.5 s of game time at 60 frames per second
  engine.SetTimeScale(0);
  // 28 frames are about 0.467 s of real time, short of 0.5 s; two more reach it although game time
  // stands still.
  Frames(28);
  EXPECT_FALSE(Has("real"));
  Frames(2);
  EXPECT_TRUE(Has("real"));
}

TEST_F(TaskTest, SubTaskRunsAtOnceAndParentResumesWhenItEnds) {
  runner->StartTask(runner->Parent());
  EXPECT_EQ(runner->log, (std::vector<std::string>{"parent-begin", "child-begin"}));
  // The child waits 0.1 s, or six frames: five are too few, and seven leave one frame for
  // rounding.
  Frames(5);
  EXPECT_FALSE(Has("child-end"));
  Frames(2);
  EXPECT_TRUE(Has("parent-end"));
  EXPECT_EQ(engine.tasks().RunningCount(), 0);
}

TEST_F(TaskTest, DisablingOrDestroyingTheOwnerStopsItsTasks) {
  runner->StartTask(runner->Forever());
  Frames(2);
  const size_t ticks = runner->log.size();
  runner->SetEnabled(false);
  EXPECT_EQ(engine.tasks().RunningCount(), 0);
  runner->SetEnabled(true);
  Frames(3);
  // Enabling the owner again does not bring a stopped task back, so the log has not grown.
  EXPECT_EQ(runner->log.size(), ticks);
  runner->StartTask(runner->Forever());
  engine.Destroy(runner->scene_object());
  Frames(2);
  EXPECT_EQ(engine.tasks().RunningCount(), 0);
}

TEST_F(TaskTest, AwaitingAHandleWaitsForThatTask) {
  TaskHandle first = runner->StartTask(runner->Child());
  struct Waiter {
    // A static function with parameters, because a coroutine copies its parameters into its own
    // frame, where they outlive the suspension. The captures of a temporary lambda would not.
    static Task Run(Runner* r, TaskHandle h) {
      co_await h;
      r->log.push_back("after-child");
    }
  };
  runner->StartTask(Waiter::Run(runner, first));
  Frames(3);
  EXPECT_FALSE(Has("after-child"));
  Frames(5);
  EXPECT_TRUE(Has("after-child"));
}

// In frame 1 Outer starts Two, which runs at once to its first wait; Two resumes in frame 2 and
// ends in frame 3. Outer's place in that pass has gone by, yet it must still continue in frame 3
// and not in frame 4.
TEST_F(TaskTest, AWaiterGoesOnInTheFrameTheAwaitedTaskEnds) {
  struct Steps {
    static Task Two(Runner* r) {
      co_await NextFrame{};
      co_await NextFrame{};
      r->log.push_back("inner-end@" + std::to_string(GetTime().frame_count));
    }
    // Started before the task it waits for, so it comes first in every frame's pass.
    static Task Outer(Runner* r) {
      co_await NextFrame{};
      co_await r->StartTask(Two(r));
      r->log.push_back("outer@" + std::to_string(GetTime().frame_count));
    }
  };
  runner->StartTask(Steps::Outer(runner));
  Frames(4);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"inner-end@3", "outer@3"}));
}

TEST_F(TaskTest, DelayedCallsFollowGameTimeAndDelayZeroRunsThisFrame) {
  // Even with zero delay the call is not made inside Invoke; it waits for the next step, which is
  // frame 1.
  runner->Invoke("Ping", 0);
  EXPECT_EQ(runner->pings, 0);
  Frames(1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"ping@1"}));
  runner->Invoke("Ping", 1.0f);
  engine.SetTimeScale(0);
  Frames(200);
  EXPECT_EQ(runner->pings, 1);
  engine.SetTimeScale(1);
  // One second is 60 frames, so 59 are one short. The 200 frames at scale zero did not count.
  Frames(59);
  EXPECT_EQ(runner->pings, 1);
  Frames(1);
  EXPECT_EQ(runner->pings, 2);
}

TEST_F(TaskTest, RepeatingCallsAndCancelAll) {
  runner->InvokeRepeating("Ping", 0, 1.0f);
  runner->Invoke("Ping", 10.0f);
  Frames(1);
  EXPECT_EQ(runner->pings, 1);
  // 120 more frames are two seconds, adding the calls at 1 s and 2 s to the one at zero.
  Frames(120);
  EXPECT_EQ(runner->pings, 3);
  EXPECT_TRUE(runner->IsInvoking("Ping"));
  runner->CancelInvoke();
  EXPECT_FALSE(runner->IsInvoking());
  // Long enough to pass the 10 s mark, so a surviving single call would show up as well as a
  // surviving repeat.
  Frames(700);
  EXPECT_EQ(runner->pings, 3);
}

TEST_F(TaskTest, CancelFromInsideADelayedCallDropsTheRest) {
  runner->Invoke("Stop", 0.5f);
  runner->Invoke("Ping", 0.5f);
  runner->InvokeRepeating("Ping", 0.2f, 0.2f);
  // 31 frames are about 0.517 s, so both 0.5 s calls have fallen due. Stop was queued first, and
  // its cancel must also drop the Ping due at the same time.
  Frames(31);
  EXPECT_EQ(runner->pings, 2);  // at 0.2 and 0.4; the call at 0.5 was cancelled
}

TEST_F(TaskTest, UnknownOperationIsRefusedWithAnError) {
  LogCapture log;
  runner->Invoke("Nope", 0);
  // A refused name leaves nothing pending, so the error comes from Invoke itself and not from a
  // later frame.
  EXPECT_FALSE(runner->IsInvoking());
  EXPECT_TRUE(log.Contains("Nope", LogLevel::Error));
}

}  // namespace
}  // namespace engine
