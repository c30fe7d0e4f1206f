// The stand-ins' clock: while the program's clock is followed, web answers come at the frame
// after their request (in the order the requests were made, whatever the network's order),
// tickers hand out what is due by the program's time, and real time counts for nothing.
#include "engine/platform/service_clock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/platform/dispatcher.h"
#include "engine/platform/web_request.h"
#include "tests/engine/platform/http_test_server.h"

namespace engine::platform {
namespace {

using testing::HttpRequest;
using testing::HttpTestServer;

class ServiceClockTest : public ::testing::Test {
 protected:
  ~ServiceClockTest() override {
    StopFollowingProgramClock();
    Dispatcher().RunPending();
  }
};

TEST_F(ServiceClockTest, AnswersComeAtTheNextFrameInTheOrderOfTheirRequests) {
  // The first request is answered last: its server takes a while.
  HttpTestServer slow_server([](const HttpRequest& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return HttpTestServer::Answer(200, "OK", r.path);
  });
  HttpTestServer fast_server([](const HttpRequest& r) { return HttpTestServer::Answer(200, "OK", r.path); });
  FollowProgramClock(10.0);
  std::vector<std::string> answers;
  WebRequestHandle slow =
      WebRequests().Get(slow_server.url("/slow"), [&](const WebResponse& r) { answers.push_back(r.body); });
  WebRequestHandle fast =
      WebRequests().Get(fast_server.url("/fast"), [&](const WebResponse& r) { answers.push_back(r.body); });
  // However long the network takes, nothing comes between frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Dispatcher().RunPending();
  EXPECT_TRUE(answers.empty());
  AdvanceServiceClock(10.0 + 1.0 / 60);
  Dispatcher().RunPending();
  EXPECT_EQ(answers, (std::vector<std::string>{"/slow", "/fast"}));
}

// A server that hangs holds up one frame's wait, once; its answer, when it comes, is queued at
// the next frame like any other, and later frames never wait for it again.
TEST_F(ServiceClockTest, AServerThatHangsHoldsUpOneWaitOnly) {
  std::mutex gate;
  gate.lock();
  HttpTestServer hanging([&](const HttpRequest& r) {
    std::lock_guard released(gate);
    return HttpTestServer::Answer(200, "OK", r.path);
  });
  HttpTestServer fast([](const HttpRequest& r) { return HttpTestServer::Answer(200, "OK", r.path); });
  FollowProgramClock(0);
  std::vector<std::string> answers;
  WebRequestHandle first =
      WebRequests().Get(hanging.url("/late"), [&](const WebResponse& r) { answers.push_back(r.body); });
  WebRequests().WaitUntilAnswered(std::chrono::milliseconds(50));  // gives up on it
  Dispatcher().RunPending();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(first.pending());
  // A later frame waits for the new request only (a wait for the late one would outlast the
  // test's own time limit).
  WebRequestHandle second =
      WebRequests().Get(fast.url("/next"), [&](const WebResponse& r) { answers.push_back(r.body); });
  WebRequests().WaitUntilAnswered(std::chrono::hours(1));
  Dispatcher().RunPending();
  EXPECT_EQ(answers, (std::vector<std::string>{"/next"}));
  gate.unlock();
  while (first.pending()) {
    WebRequests().WaitUntilAnswered(std::chrono::milliseconds(10));
    Dispatcher().RunPending();
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"/next", "/late"}));
}

TEST_F(ServiceClockTest, TickersFollowTheProgramsTimeAndTheSteadyClockIsLeftAlone) {
  std::vector<double> seen;
  const uint64_t id = AddServiceTicker([&](double now) { seen.push_back(now); });
  AdvanceServiceClock(5);  // not followed: nothing moves
  EXPECT_TRUE(seen.empty());
  const double steady = ServiceNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GT(ServiceNow(), steady);

  FollowProgramClock(2.0);
  const double epoch = ServiceEpochNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ServiceNow(), 2.0);
  EXPECT_EQ(ServiceEpochNow(), epoch);
  AdvanceServiceClock(2.5);
  AdvanceServiceClock(2.25);  // the clock never goes back
  EXPECT_EQ(seen, (std::vector<double>{2.5, 2.5}));
  EXPECT_DOUBLE_EQ(ServiceEpochNow(), epoch + 0.5);
  RemoveServiceTicker(id);
  AdvanceServiceClock(3);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace engine::platform
