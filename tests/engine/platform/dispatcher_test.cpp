// Tests of the main-thread dispatcher with real producer threads.
#include "engine/platform/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine::platform {
namespace {

// Checks the dispatcher's queue contract by enqueuing closures and draining them with RunPending,
// whose return value is compared with the number of pieces expected to run. Closures record their
// effects in locals captured by reference, so each dispatcher must be drained while those locals
// are alive. The first test adds real producer threads; the other two stay on one thread to pin
// down re-entrant queuing and exceptions.
TEST(DispatcherTest, RunsWorkFromManyThreadsOnTheCallingThreadInPerThreadOrder) {
  MainThreadDispatcher dispatcher;
  constexpr int kThreads = 8, kEach = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread::id> ran_on;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        // t and i are captured by value because the piece may run after this loop iteration, or
        // even the producer thread, has ended. The shared vectors need no lock as long as pieces
        // run only on the draining thread.
        dispatcher.Enqueue([&, t, i] {
          seen[t].push_back(i);
          ran_on.push_back(std::this_thread::get_id());
        });
      }
    });
  }
  // The target is 8 * 500 = 4000 pieces, so a lost piece shows up as a loop that never ends, not
  // as a failed expectation.
  size_t ran = 0;
  // Drain while the producers are still busy, as a frame loop would.
  while (ran < size_t{kThreads * kEach}) ran += dispatcher.RunPending();
  for (auto& th : threads) th.join();
  EXPECT_EQ(dispatcher.RunPending(), 0u);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t{kEach});
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
  }
  for (auto id : ran_on) ASSERT_EQ(id, std::this_thread::get_id());
}

TEST(DispatcherTest, WorkQueuedWhileRunningWaitsForTheNextRun) {
  MainThreadDispatcher dispatcher;
  std::vector<std::string> order;
  dispatcher.Enqueue([&] {
    order.push_back("a");
    // Queued from inside a running piece: the first run must return 2, not 3, and leave this one
    // pending.
    dispatcher.Enqueue([&] { order.push_back("c"); });
  });
  dispatcher.Enqueue([&] { order.push_back("b"); });
  EXPECT_EQ(dispatcher.RunPending(), 2u);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dispatcher.PendingCount(), 1u);
  EXPECT_EQ(dispatcher.RunPending(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DispatcherTest, AThrowingPieceIsLoggedAndTheRestStillRun) {
  MainThreadDispatcher dispatcher;
  int after = 0;
  dispatcher.Enqueue([] { throw std::runtime_error("broken callback"); });
  dispatcher.Enqueue([&] { ++after; });
  dispatcher.Enqueue(nullptr);
  LogCapture log;
  // Three calls to Enqueue but a count of 2: the throwing piece does not stop the run, and the
  // null one is accepted without a crash.
  EXPECT_EQ(dispatcher.RunPending(), 2u);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains("broken callback", LogLevel::Error));
}

}  // namespace
}  // namespace engine::platform
