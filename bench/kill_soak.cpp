// The long kill soak: the real program, headless, saving a new plate every frame, killed with
// SIGKILL at random moments, the save checked after every kill (see kill_loop.h).
//
//   build/release/bench/bench_kill_soak [--kills N] [--seed S] [--scene NAME] [--content-dir DIR]
//
// Prints the kills run and the saves lost (the goal is 0), and exits 1 when any save was lost.
// The short version of the same loop runs in CI as KillTest.SaveSurvivesKillsAtRandomMoments.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/kill_loop.h"

int main(int argc, char** argv) {
  kill_loop::Options options;
  options.program = SW_SABLEWICK_BIN;
  options.kills = 10000;
  options.saving_window_s = 0.15;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--kills") {
      options.kills = std::atoi(v.c_str());
    } else if (a == "--seed") {
      options.seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
    } else if (a == "--scene") {
      options.scene = v;
    } else if (a == "--content-dir") {
      options.content_dir = v;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  char tmpl[] = "/tmp/sablewick-soak-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 2;
  }
  options.folder = tmpl;
  int faults = 0;
  options.report = [&](const std::string& line) {
    ++faults;
    std::fprintf(stderr, "%s\n", line.c_str());
  };
  const kill_loop::Result r = kill_loop::Run(options);
  std::printf(
      "kills %d, saves lost %d, kills during saving %d, torn reads %d, writes seen %lld, temporary files "
      "left "
      "by kills %d (each removed at the next start), %.0f s\n",
      r.kills, r.saves_lost, r.kills_mid_run, r.torn_reads, r.plates_seen, r.stray_files_seen, r.seconds);
  std::error_code ec;
  std::filesystem::remove_all(options.folder, ec);
  return r.saves_lost == 0 && r.torn_reads == 0 && faults == 0 ? 0 : 1;
}
