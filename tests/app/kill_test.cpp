// The real program killed with SIGKILL at random moments while it saves every frame: after
// each kill the next start finds a whole, correctly hashed save holding the newest complete
// write, with no reset. bench/kill_soak runs the same loop for 10,000 kills.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/kill_loop.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(KillTest, SaveSurvivesKillsAtRandomMoments) {
  // Two loops side by side, each with its own data folder, keep 200 kills quick under the
  // sanitizers; so does a small scene with the same plate panel and controller (the soak runs
  // the gameplay scene itself).
  constexpr int kLoops = 2;
  constexpr int kKillsEach = 100;
  std::vector<std::unique_ptr<test_support::TempDir>> folders;
  std::vector<std::vector<std::string>> faults(kLoops);
  std::vector<kill_loop::Result> results(kLoops);
  std::vector<std::thread> loops;
  for (int i = 0; i < kLoops; ++i) {
    folders.push_back(std::make_unique<test_support::TempDir>("kill"));
    kill_loop::Options options;
    options.program = SW_SABLEWICK_BIN;
    options.folder = folders[i]->path();
    options.scene = "DrivingTiny";
    options.content_dir = SW_TEST_FIXTURES;
    options.saving_window_s = 0.1;
    options.kills = kKillsEach;
    options.seed = 20261223u + static_cast<unsigned>(i);
    options.report = [&faults, i](const std::string& line) { faults[i].push_back(line); };
    loops.emplace_back([options, &results, i] { results[i] = kill_loop::Run(options); });
  }
  for (std::thread& t : loops) t.join();

  kill_loop::Result total;
  for (int i = 0; i < kLoops; ++i) {
    for (const std::string& f : faults[i]) ADD_FAILURE() << "loop " << i << ": " << f;
    const kill_loop::Result& r = results[i];
    total.kills += r.kills;
    total.saves_lost += r.saves_lost;
    total.torn_reads += r.torn_reads;
    total.kills_mid_run += r.kills_mid_run;
    total.plates_seen += r.plates_seen;
    total.stray_files_seen += r.stray_files_seen;
    total.seconds = std::max(total.seconds, r.seconds);
  }
  EXPECT_EQ(total.kills, kLoops * kKillsEach);
  EXPECT_EQ(total.saves_lost, 0);
  EXPECT_EQ(total.torn_reads, 0);
  // The kills must land while saves happen, not only during the start-up.
  EXPECT_GT(total.kills_mid_run, total.kills / 2);
  EXPECT_GT(total.plates_seen, total.kills);
  std::printf(
      "kills %d, saves lost %d, kills during saving %d, writes seen %lld, temporary files left by kills %d, "
      "%.1f s\n",
      total.kills, total.saves_lost, total.kills_mid_run, total.plates_seen, total.stray_files_seen,
      total.seconds);
}

}  // namespace
