// The kill loop: the real program, headless, changes the car's plate every frame (each change
// saves), and is killed with SIGKILL at a random moment; then the save it left is checked.
// Shared by the short CI run (tests/app/kill_test.cpp) and the long soak (bench/kill_soak.cpp).
//
// Each run starts from the save the previous one left, with C coins. The script types plate
// "P<i>" and buys it for 500 coins, i = 1, 2, ..., so every record the program can write is
// "P<i>" with C - 500 i coins, or the starting record itself. While the program runs, the
// loop reads the save file as fast as it can; the newest plate it sees is a write that was
// complete before the kill, so the file after the kill must hold that write or a later one.
//
// After each kill the save must parse, carry a matching hash, be one of the program's writes,
// be no older than the newest write seen, and at most one temporary file of an interrupted
// save may lie beside it (the next start removes it). The program's log must show no reset,
// no damaged or unreadable file and no new game.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/program_child.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"

namespace kill_loop {

struct Options {
  std::string program;                             // the sablewick executable
  std::string folder;                              // scratch folder: data folder, script and logs go under it
  std::string scene = "Sablewick";                 // a scene with the plate panel at /UI/PlatePanel
  std::string content_dir;                         // empty: the program's own content
  int plate_price = 500;                           // the panel's price in that scene
  int kills = 200;                                 // runs to kill
  unsigned seed = 1;                               // for the kill moments
  double saving_window_s = 0.4;                    // kills land up to this long after the first save of a run
  int plates_per_run = 4000;                       // script length; a run that reaches the end is reported
  std::function<void(const std::string&)> report;  // each fault found, as one line
};

struct Result {
  int kills = 0;              // runs ended by SIGKILL
  int saves_lost = 0;         // kills after which the save failed a check
  int torn_reads = 0;         // reads during a run that found a file that was not a whole record
  long long plates_seen = 0;  // distinct writes seen by the reader, over all runs
  int kills_mid_run = 0;      // kills after the run had saved at least once
  int stray_files_seen = 0;   // temporary files found right after a kill (removed by the next start)
  double first_save_s = 0;    // the estimate of the time from launch to the first save, at the end
  double seconds = 0;
};

namespace detail {

constexpr int kStartCoins = 2000000000;

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A record the program wrote: whole, hashed, and which plate it holds (0 for another text).
struct Parsed {
  bool ok = false;
  SaveData record;
  long long plate = 0;
  std::string problem;
};

inline Parsed Parse(const std::string& text) {
  Parsed p;
  if (!p.record.OverwriteFromJson(text, &p.problem)) return p;
  if (SaveLoad::HashGenerator(p.record.HashCopy().ToJson()) != p.record.hashOfSaveData) {
    p.problem = "the hash does not match";
    return p;
  }
  const std::string& plate = p.record.NoPlateTxt;
  if (plate.size() > 1 && plate[0] == 'P') p.plate = std::atoll(plate.c_str() + 1);
  p.ok = true;
  return p;
}

inline std::string Signed(SaveData record) { return record.StampHash(&SaveLoad::HashGenerator); }

inline int StrayFiles(const std::string& data) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.path().filename().string().rfind(".SavedGame.json.tmp-", 0) == 0) ++n;
  return n;
}

}  // namespace detail

// Starts the program on `script` with its log (stderr) in `err_path`.
inline pid_t Launch(const Options& o, const std::string& data, const std::string& script,
                    const std::string& err_path) {
  return program_child::StartHeadless(o.program, o.scene, data, script, o.content_dir, err_path, false);
}

inline Result Run(const Options& o) {
  using namespace detail;
  using Clock = std::chrono::steady_clock;
  Result result;
  const auto start = Clock::now();
  auto fault = [&](const std::string& line) {
    if (o.report) o.report(line);
  };
  const std::string data = o.folder + "/data";
  const std::string save = data + "/SavedGame.json";
  const std::string script = o.folder + "/plates.txt";
  const std::string err_path = o.folder + "/stderr.txt";
  std::filesystem::create_directories(data);
  {
    std::ofstream s(script);
    s << "frames 1\n";
    for (int i = 1; i <= o.plates_per_run; ++i) {
      s << "type /UI/PlatePanel/Box/Field P" << i << "\n"
        << "call /UI/PlatePanel ChangeNoPlate.GetNameInputFieldHandler\nframes 1\n";
    }
    s << "quit\n";
  }
  auto seed_save = [&] {
    SaveData rich;
    rich.IsFirstTime = false;
    rich.GotCar = true;
    rich.Coins = kStartCoins;
    rich.NoPlateTxt = "P0";
    std::ofstream(save, std::ios::binary | std::ios::trunc) << Signed(rich);
  };
  seed_save();

  std::mt19937 rng(o.seed);
  double first_save_s = 0.5;  // running estimate of the start-up time, refined as runs go
  for (int run = 0; run < o.kills; ++run) {
    const std::string before_text = ReadAll(save);
    Parsed before = Parse(before_text);
    if (!before.ok) {
      fault("run " + std::to_string(run) + ": the save at the start is unusable: " + before.problem);
      ++result.saves_lost;
      seed_save();
      continue;
    }
    if (before.record.Coins <
        o.plate_price * (o.plates_per_run + 1)) {  // keep the plates affordable for the whole soak
      seed_save();
      before = Parse(ReadAll(save));
    }
    const int start_coins = before.record.Coins;

    const pid_t pid = Launch(o, data, script, err_path);
    // Kill moments: mostly while the plates are being bought, some during the start-up and load.
    std::uniform_real_distribution<double> during(0.0, o.saving_window_s);
    std::uniform_real_distribution<double> early(0.0, 1.0);
    // An early kill comes at a moment within the usual start-up; the others come a random
    // moment after the run's first write is seen, so they land while saves happen however long
    // a busy machine takes to start the program (with a cap, should no write ever come).
    const bool early_kill = run % 8 == 7;
    const auto launched = Clock::now();
    auto kill_at = launched + std::chrono::duration<double>(early_kill ? early(rng) * first_save_s
                                                                       : 20.0 + 10.0 * first_save_s);
    const double after_first_write = during(rng);
    long long newest_seen = 0;
    bool saw_write = false;
    std::string last_text;
    int status = 0;
    bool exited = false;
    while (Clock::now() < kill_at) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::string text = ReadAll(save);
      if (text == before_text || text == last_text) continue;
      last_text = std::move(text);
      const std::string& fresh = last_text;
      const Parsed seen = Parse(fresh);
      if (!seen.ok) {
        ++result.torn_reads;
        fault("run " + std::to_string(run) + ": a read during the run found " + seen.problem);
        continue;
      }
      if (!saw_write) {
        saw_write = true;
        const double t = std::chrono::duration<double>(Clock::now() - launched).count();
        first_save_s = 0.8 * first_save_s + 0.2 * t;
        if (!early_kill) kill_at = Clock::now() + std::chrono::duration<double>(after_first_write);
      }
      if (seen.plate > newest_seen) {
        result.plates_seen += seen.plate - newest_seen;
        newest_seen = seen.plate;
      }
    }
    if (!exited) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++result.kills;
    } else {
      fault("run " + std::to_string(run) + ": the program ended by itself before the kill (status " +
            std::to_string(status) + ")");
    }

    // The save after the kill.
    const std::string after_text = ReadAll(save);
    const Parsed after = Parse(after_text);
    std::string wrong;
    if (!after.ok) {
      wrong = "the save does not load: " + after.problem;
    } else if (after_text != before_text &&
               (after.plate <= 0 || after.record.Coins != start_coins - o.plate_price * after.plate)) {
      wrong = "the save is no write of this run (" + after.record.NoPlateTxt + ", " +
              std::to_string(after.record.Coins) + " coins)";
    } else if (after_text != before_text && after.plate < newest_seen) {
      wrong = "the save holds P" + std::to_string(after.plate) + " but P" + std::to_string(newest_seen) +
              " was written before the kill";
    } else if (after_text == before_text && newest_seen > 0) {
      wrong =
          "the save went back to the start of the run after P" + std::to_string(newest_seen) + " was written";
    }
    const int stray = StrayFiles(data);
    result.stray_files_seen += stray;
    if (wrong.empty() && stray > 1)
      wrong = std::to_string(stray) + " temporary files were left beside the save";
    const std::string log = ReadAll(err_path);
    for (const char* bad : {"Save file modification detected", "cannot be used", "New Game Creation",
                            "Could not read the save file", "Could not save progress"}) {
      if (wrong.empty() && log.find(bad) != std::string::npos)
        wrong = std::string("the log says \"") + bad + "\"";
    }
    if (saw_write) ++result.kills_mid_run;
    if (!wrong.empty()) {
      ++result.saves_lost;
      fault("run " + std::to_string(run) + ": " + wrong);
    }
  }

  // One last start after the final kill, run to its end: it loads the last save cleanly and
  // removes what the interrupted save left.
  {
    const std::string last = ReadAll(save);
    const std::string quit = o.folder + "/quit.txt";
    std::ofstream(quit) << "frames 2\nquit\n";
    const pid_t pid = Launch(o, data, quit, err_path);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string log = ReadAll(err_path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fault("the last start did not end cleanly");
    if (log.find("Game Load Successful") == std::string::npos || log.find("Resetting") != std::string::npos ||
        log.find("New Game Creation") != std::string::npos) {
      fault("the last start did not load the save cleanly");
      ++result.saves_lost;
    }
    if (StrayFiles(data) != 0) fault("the last start left temporary files beside the save");
    if (Parse(ReadAll(save)).record.NoPlateTxt != Parse(last).record.NoPlateTxt)
      fault("the last start changed the plate");
  }
  result.first_save_s = first_save_s;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

}  // namespace kill_loop
