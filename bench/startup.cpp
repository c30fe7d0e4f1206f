// Start-up time and memory of the real program. Times process start to the end of a
// one-frame run of the gameplay scene (start-up, the first drawn frame and shut-down),
// each run with a fresh data folder so the first-start save is written too; then the peak
// resident memory of a 300-frame run.
// Goals: start to first frame under 1 s, peak resident memory under 200 MB. Floors, in turns
// with the scene runs: the same program printing its version (process start, dynamic linking and
// exit); goals for the headless start: at most 2.5 times that, and for its peak memory at most
// 1.3 times that of the version run. Windowed runs also run a bare SDL2 + OpenGL program
// (bench_bare_gl) that opens the same window, clears and swaps: the time from the start of the
// process to its first shown frame (noted by a preloaded probe, bench_swap_probe) is to be at
// most 2 times the bare program's, and the peak memory of 300 frames at most 1.5 times.
// Peaks are the children's own (getrusage's ru_maxrss, read at their exit).
//
// Usage: bench_startup [--bin=PATH] [--runs=N] [--headless]
// The windowed runs need an X display: xvfb-run -a -s "-screen 0 1280x720x24" bench_startup
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Settings {
  std::string bin = SW_SABLEWICK_BIN;
  int runs = 5;
  bool headless = false;
};

struct Child {
  pid_t pid = -1;
  std::string dir;  // its data folder and output files
  long long spawned_ns = 0;
};

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// What a child runs: the program on `frames` frames of the gameplay scene with a new data folder,
// with `frames` 0 the program printing its version, or the bare GL program on `frames` frames.
enum class Kind { Game, Version, Bare };

Child Spawn(const Settings& s, Kind kind, long frames) {
  Child c;
  char tmpl[] = "/tmp/sablewick-startup-XXXXXX";
  if (!mkdtemp(tmpl)) return c;
  c.dir = tmpl;
  std::vector<std::string> args = {
      s.bin, "--scene", "Sablewick", "--frames", std::to_string(frames), "--data-dir", c.dir + "/data"};
  if (s.headless) args.push_back("--headless");
  if (kind == Kind::Version) args = {s.bin, "--version"};
  if (kind == Kind::Bare) args = {SW_BARE_GL_BIN, "--fps=144", "--frames=" + std::to_string(frames)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Windowed children carry the probe that notes their first shown frame.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("SW_FIRST_SWAP_FILE=", 0) != 0) env.push_back(v);
  }
  if (!s.headless && kind != Kind::Version) {
    env.push_back(std::string("LD_PRELOAD=") + SW_SWAP_PROBE);
    env.push_back("SW_FIRST_SWAP_FILE=" + c.dir + "/first_swap");
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = c.dir + "/stdout.txt", err = c.dir + "/stderr.txt";
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  c.spawned_ns = MonotonicNs();
  if (posix_spawn(&c.pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return c;
}

// Milliseconds from the spawn to the first shown frame, or -1 when the probe noted none.
double FirstSwapMs(const Child& c) {
  std::ifstream f(c.dir + "/first_swap");
  long long ns = 0;
  if (!(f >> ns)) return -1;
  return static_cast<double>(ns - c.spawned_ns) / 1e6;
}

// The exit code, or -1 for a crash; prints the child's errors when it failed.
int Finish(Child& c, int status) {
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0) {
    std::ifstream f(c.dir + "/stderr.txt");
    std::ostringstream ss;
    ss << f.rdbuf();
    std::fprintf(stderr, "child exited with %d:\n%s\n", code, ss.str().c_str());
  }
  std::error_code ec;
  fs::remove_all(c.dir, ec);
  return code;
}

// Waits for the child; `peak_kb` gets its peak resident memory.
int Wait(Child& c, long* peak_kb = nullptr) {
  int status = 0;
  rusage usage{};
  while (wait4(c.pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return -1;
  if (peak_kb) *peak_kb = usage.ru_maxrss;
  return Finish(c, status);
}

bool Parse(int argc, char** argv, Settings* s) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--bin=", 0) == 0) {
      s->bin = a.substr(6);
    } else if (a.rfind("--runs=", 0) == 0) {
      s->runs = std::max(1, std::atoi(a.c_str() + 7));
    } else if (a == "--headless") {
      s->headless = true;
    } else {
      std::fprintf(stderr, "usage: bench_startup [--bin=PATH] [--runs=N] [--headless]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!Parse(argc, argv, &s)) return 2;
  if (!s.headless && !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "no DISPLAY: run under xvfb-run, or pass --headless\n");
    return 2;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("%s run, LP_NUM_THREADS=%s, %s\n", s.headless ? "headless" : "windowed",
              threads ? threads : "(unset)", s.bin.c_str());

  // Timed from the spawn to the child's exit; `first_ms` gets the time to its first shown frame.
  auto timed_run = [&s](Kind kind, long frames, double* first_ms = nullptr) -> double {
    Child c = Spawn(s, kind, frames);
    if (c.pid < 0) {
      std::fprintf(stderr, "cannot start the child\n");
      return -1;
    }
    if (first_ms) *first_ms = -1;
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0)
      if (errno != EINTR) return -1;
    const double ms = static_cast<double>(MonotonicNs() - c.spawned_ns) / 1e6;
    if (first_ms) *first_ms = FirstSwapMs(c);
    if (Finish(c, status) != 0) return -1;
    return ms;
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::vector<double> ms, floor_ms, first, bare_ms, bare_first;
  for (int i = 0; i < s.runs; ++i) {
    const double floor = timed_run(Kind::Version, 0);
    double f = -1, bf = -1, b = 0;
    const double run = timed_run(Kind::Game, 1, &f);
    if (!s.headless) b = timed_run(Kind::Bare, 1, &bf);
    if (floor < 0 || run < 0 || b < 0) return 1;
    floor_ms.push_back(floor);
    ms.push_back(run);
    if (!s.headless) {
      if (f < 0 || bf < 0) {
        std::fprintf(stderr, "the probe noted no shown frame\n");
        return 1;
      }
      first.push_back(f);
      bare_ms.push_back(b);
      bare_first.push_back(bf);
    }
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("start to first frame (one-frame run, shut-down included), %d runs:\n", s.runs);
  for (size_t i = 0; i < ms.size(); ++i) {
    std::printf("  run %zu: %.1f ms (--version %.1f ms, %.2fx)", i + 1, ms[i], floor_ms[i],
                ms[i] / floor_ms[i]);
    if (!s.headless)
      std::printf("; first shown frame %.1f ms (bare GL %.1f ms, %.2fx; its one-frame run %.1f ms)", first[i],
                  bare_first[i], first[i] / bare_first[i], bare_ms[i]);
    std::printf("\n");
  }
  const double med = median(ms), floor = median(floor_ms);
  std::printf("  min %.1f ms, median %.1f ms, max %.1f ms  goal < 1000 ms: %s\n", sorted.front(), med,
              sorted.back(), sorted.back() < 1000 ? "met" : "MISSED");
  std::printf("  floor (--version) median %.1f ms\n", floor);
  if (s.headless) {
    std::printf("  RATIO headless start-up / floor: %.2fx (median %.1f ms / %.1f ms)  goal <= 2.5x: %s\n",
                med / floor, med, floor, med <= 2.5 * floor ? "met" : "MISSED");
  } else {
    std::printf("  RATIO windowed start-up / floor: %.2fx (median %.1f ms / %.1f ms)\n", med / floor, med,
                floor);
    const double f = median(first), bf = median(bare_first), b = median(bare_ms);
    std::printf("  RATIO one-frame run / bare GL one-frame run: %.2fx (median %.1f ms / %.1f ms)\n", med / b,
                med, b);
    std::printf(
        "  RATIO start to first shown frame / bare GL: %.2fx (median %.1f ms / %.1f ms)  goal <= 2x: %s\n",
        f / bf, f, bf, f <= 2 * bf ? "met" : "MISSED");
  }

  // Peak memory of a 300-frame run, and of its floor.
  auto peak_mb = [&s](Kind kind, long frames) -> double {
    Child c = Spawn(s, kind, frames);
    if (c.pid < 0) return -1;
    long kb = -1;
    if (Wait(c, &kb) != 0) return -1;
    return static_cast<double>(kb) * 1024 / 1e6;
  };
  std::vector<double> peaks, floor_peaks;
  for (int i = 0; i < std::min(s.runs, 3); ++i) {
    const double p = peak_mb(Kind::Game, 300);
    const double fp = s.headless ? peak_mb(Kind::Version, 0) : peak_mb(Kind::Bare, 300);
    if (p < 0 || fp < 0) return 1;
    peaks.push_back(p);
    floor_peaks.push_back(fp);
  }
  const double p = median(peaks), fp = median(floor_peaks);
  std::printf("300-frame run: peak resident memory %.1f MB  goal < 200 MB: %s\n", p,
              p < 200 ? "met" : "MISSED");
  if (s.headless)
    std::printf("  RATIO peak memory / --version's: %.2fx (%.1f MB / %.1f MB)  goal <= 1.3x: %s\n", p / fp, p,
                fp, p <= 1.3 * fp ? "met" : "MISSED");
  else
    std::printf("  RATIO peak memory / bare GL's (300 frames): %.2fx (%.1f MB / %.1f MB)  goal <= 1.5x: %s\n",
                p / fp, p, fp, p <= 1.5 * fp ? "met" : "MISSED");
  return 0;
}
