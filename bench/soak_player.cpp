// The soak player: the real program played headless through its screens for N missions from a
// fresh data folder, with the save checked from outside after every session (bench/soak_loop.h).
//
//   build/dev/bench/bench_soak_player --missions N --seed S --program PATH --content-dir DIR [--kills K]
//                                     [--ads-every N] [--keep]
//
// About one session in N (25 unless given; 0 for none) watches a rewarded ad; --keep keeps the
// scripts and logs.
//
// Exits 0 only when every invariant held; its figures are on its last line. CI plays 20 missions
// as SoakTest.TwentyMissionsKeepEveryInvariant.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/soak_loop.h"

// Turns the command line into soak options, makes a new temporary folder, hands both to
// soak::RunSoak and condenses the result into one summary line and an exit status. Options must be
// complete before the run, since the folder and the two callbacks are filled in just ahead of the
// call. Diagnostics go to stderr, leaving stdout to the summary. Status 2 means the run never
// began, 1 that it ended short of its conditions.
int main(int argc, char** argv) {
  soak::Options options;
  // Set before parsing so that the command line can override them; seed, kills and ads_every keep
  // the defaults of soak::Options unless given.
  options.program = SW_SABLEWICK_BIN;
  options.content_dir = SW_CONTENT_DIR;
  options.missions = 100;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The one flag without a value, so it has to be matched before the check below, which demands
    // a following argument.
    if (a == "--keep") {
      keep = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", a.c_str());
      return 2;
    }
    // Steps over the value too, so the loop's own increment lands on the next option.
    const std::string v = argv[++i];
    if (a == "--missions") {
      options.missions = std::atoi(v.c_str());
    } else if (a == "--seed") {
      options.seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
    } else if (a == "--program") {
      options.program = v;
    } else if (a == "--content-dir") {
      options.content_dir = v;
    } else if (a == "--kills") {
      options.kills = std::atoi(v.c_str());
    } else if (a == "--ads-every") {
      options.ads_every = std::atoi(v.c_str());
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  // A writable array, because mkdtemp replaces the X's in place with the name it created.
  char tmpl[] = "/tmp/sablewick-soakplayer-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 2;
  }
  options.folder = tmpl;
  options.report = [](const std::string& line) { std::fprintf(stderr, "INVARIANT: %s\n", line.c_str()); };
  options.progress = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  const soak::Result r = soak::RunSoak(options);

  // Counts by phase, then by what was left. Outcomes (a, x), (a, x), (a, y) become " a: 2 left x;
  // 1 left y;", and the leading space lets the text follow the kill count directly.
  std::map<std::string, std::map<std::string, int>> kills;
  for (const auto& [phase, left] : r.kill_outcomes) ++kills[phase][left];
  std::string kill_text;
  for (const auto& [phase, lefts] : kills) {
    kill_text += " " + phase + ":";
    for (const auto& [left, n] : lefts) kill_text += " " + std::to_string(n) + " left " + left + ";";
  }
  std::string kinds;
  for (const auto& [kind, n] : r.by_kind)
    kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(n);
  std::string wins;
  for (const auto& [level, n] : r.wins_by_level)
    wins +=
        (wins.empty() ? "" : ", ") + std::string("level ") + std::to_string(level) + " " + std::to_string(n);
  std::string tools;
  for (const auto& [tool, n] : r.tools) tools += (tools.empty() ? "" : ", ") + tool + " " + std::to_string(n);
  std::string probes;
  for (const auto& [mission, kb] : r.probe_rss_kb)
    probes += (probes.empty() ? "" : ", ") + std::to_string(mission) + ": " + std::to_string(kb) + " KB";
  // Slope between the first and last probe, which needs two probes with rising mission numbers or
  // the divisor would be zero or negative. From 50000 KB at mission 100 to 50400 KB at 300 gives
  // 400 * 100 / 200 = 200 KB.
  const double probe_growth =
      r.probe_rss_kb.size() > 1 && r.probe_rss_kb.back().first > r.probe_rss_kb.front().first
          ? (r.probe_rss_kb.back().second - r.probe_rss_kb.front().second) * 100.0 /
                (r.probe_rss_kb.back().first - r.probe_rss_kb.front().first)
          : 0.0;
  // A span of zero, as when both ends are the same mission, reports no growth instead of dividing
  // by it.
  const int span = r.rss_last_plain_mission - r.rss_first_plain_mission;
  const double growth = span > 0 ? (r.rss_kb_last_plain - r.rss_kb_first_plain) * 100.0 / span : 0.0;
  if (keep || r.invariant_failures > 0 || r.crashes > 0) {
    std::fprintf(stderr, "scripts and logs kept in %s\n", options.folder.c_str());
  } else {
    // With an error_code, a failed removal neither throws nor changes the exit status.
    std::error_code ec;
    std::filesystem::remove_all(options.folder, ec);
  }
  std::printf(
      "missions %d (won %d, lost %d, left %d, unfinished %d; ended by %s; won by level: %s; tools: %s) in %d "
      "sessions, %.1f s, RSS "
      "(VmHWM) mission 1 "
      "%ld KB, mission 100 "
      "%ld KB, mission 1000 %ld KB, growth %.0f KB per 100 missions (gameplay-only sessions, missions %d to "
      "%d), a plain start after missions (%s): growth %.0f KB per 100 missions, crashes %d, invariant "
      "failures %d, "
      "walks "
      "derailed %d, rewarded ads watched %d, kills %d%s\n",
      r.missions, r.wins, r.losses, r.abandoned, r.unfinished, kinds.c_str(), wins.c_str(), tools.c_str(),
      r.sessions, r.seconds, r.rss_kb_1, r.rss_kb_100, r.rss_kb_1000, growth, r.rss_first_plain_mission,
      r.rss_last_plain_mission, probes.c_str(), probe_growth, r.crashes, r.invariant_failures, r.derailed,
      r.ads_watched, r.kills, kill_text.c_str());
  // Completing more missions than asked still passes; completing fewer fails even with no crash or
  // broken invariant.
  return r.invariant_failures == 0 && r.crashes == 0 && r.missions >= options.missions ? 0 : 1;
}
