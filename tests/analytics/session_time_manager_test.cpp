// Session milestones: measured against real time since start, one milestone per measurement,
// paused game time counting in full.
#include "analytics/veltroma_session_time_manager.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

// Places a session timer in the scene, steps the engine at 60 frames a second and checks which
// milestone events reach the cloud queue. RunTo takes an absolute time since the engine started,
// while Frames steps on from the present moment. CatchUp combines them for both measuring methods,
// so the same expectations hold per second and per frame.
class SessionTimeTest : public AnalyticsFixture {
 protected:
  VeltromaSessionTimeManager* Place(SessionTimeMethods method) {
    // Fields come from scene data before creation, as a scene file sets them.
    auto object = std::make_unique<engine::SceneObject>("Session");
    auto* m = object->AddComponent<VeltromaSessionTimeManager>();
    m->sessionTimeMethod = method;
    // The scene takes ownership, but the object stays at the same heap address, so the returned
    // pointer remains valid.
    engine.active_scene().AddRoot(std::move(object));
    return m;
  }
  void RunTo(double seconds) {
    while (engine.RealTime() < seconds) engine.Step(1.0f / 60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0f / 60);
  }

  // A manager created 12 minutes into the run sends 2, 5 and 10 on three measurements `frames`
  // apart, then nothing until 15 minutes.
  void CatchUp(SessionTimeMethods method, int frames) {
    // At 12 minutes the 2, 5 and 10 minute milestones are all overdue.
    RunTo(12 * 60);
    Place(method);
    for (size_t i = 1; i <= 3; ++i) {
      Frames(frames);
      // Checking the count after each measurement shows that overdue milestones go out singly, not
      // in one burst.
      ASSERT_EQ(CloudNames().size(), i) << "measurement " << i;
    }
    EXPECT_EQ(CloudNames(),
              (std::vector<std::string>{"Session_2_Minutes", "Session_5_Minutes", "Session_10_Minutes"}));
    RunTo(14 * 60 + 59.5);
    EXPECT_EQ(CloudNames().size(), 3u);
    // The extra 1.1 seconds leave room for a once-per-second measurement to fall after the 15
    // minute mark.
    RunTo(15 * 60 + 1.1);
    EXPECT_EQ(CloudNames().back(), "Session_15_Minutes");
  }
};

TEST_F(SessionTimeTest, BuildsTheElevenMilestones) {
  auto* m = Place(SessionTimeMethods::EveryFrame);
  ASSERT_EQ(m->sessionThresholds.size(), 11u);
  const int minutes[] = {2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(m->sessionThresholds[i].SessionThreshold, minutes[i]);
    // The state's number must equal the index, as the threshold list and the enum run in step.
    EXPECT_EQ(static_cast<int>(m->sessionThresholds[i].thresholdsState), i);
  }
  EXPECT_STREQ(SessionThresholdName(m->sessionThresholds[10].thresholdsState), "Session_50_Plus");
  EXPECT_TRUE(m->startSession);
}

TEST_F(SessionTimeTest, LateManagerCatchesUpOncePerSecond) { CatchUp(SessionTimeMethods::Periodic, 60); }
TEST_F(SessionTimeTest, LateManagerCatchesUpOncePerFrame) { CatchUp(SessionTimeMethods::EveryFrame, 1); }

TEST_F(SessionTimeTest, NothingBeforeTwoMinutesAndPausedTimeCounts) {
  Place(SessionTimeMethods::Periodic);
  // Real time still advances at scale zero; otherwise RunTo would never finish.
  engine.SetTimeScale(0);  // the game is paused the whole time
  RunTo(119.5);
  EXPECT_TRUE(Cloud().empty());
  RunTo(121.1);
  EXPECT_EQ(CloudNames(), std::vector<std::string>{"Session_2_Minutes"});
  RunTo(14 * 60 + 59);
  EXPECT_EQ(CloudNames().size(), 3u);  // 2, 5, 10: 15 not reached yet
}

TEST_F(SessionTimeTest, FailedSendDoesNotHoldBackTheNextAndTheLastStopsMeasuring) {
  // At six minutes only 2 and 5 are due, so the two frames below make exactly two failing
  // attempts.
  RunTo(6 * 60);
  auto* m = Place(SessionTimeMethods::EveryFrame);
  BreakCloudQueue();
  Frames(2);
  EXPECT_TRUE(log.Contains("\"Session_2_Minutes\" not sent"));
  EXPECT_TRUE(log.Contains("\"Session_5_Minutes\" not sent"));
  MendCloudQueue();
  RunTo(60 * 60);
  // The list starts at 10 minutes: the two failed milestones are not sent again once the queue
  // works.
  EXPECT_EQ(CloudNames(),
            (std::vector<std::string>{"Session_10_Minutes", "Session_15_Minutes", "Session_20_Minutes",
                                      "Session_25_Minutes", "Session_30_Minutes", "Session_35_Minutes",
                                      "Session_40_Minutes", "Session_45_Minutes", "Session_50_Plus"}));
  EXPECT_FALSE(m->startSession);
  // Minutes are whole and rounded down, so 3000.5 seconds would give 50.
  EXPECT_EQ(m->sessionMinutes, std::floor(m->sessionTime / 60));
}

}  // namespace
