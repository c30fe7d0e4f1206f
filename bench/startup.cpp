// Start-up time and memory of the real program. Times process start to the end of a
// one-frame run of the gameplay scene (start-up, the first drawn frame and shut-down),
// each run with a fresh data folder so the first-start save is written too; then reads the
// peak resident memory (VmHWM) of a 300-frame run from /proc while it runs.
// Goals: start to first frame under 1 s, peak resident memory under 200 MB. The floor, in turns
// with the scene runs: the same program printing its version (process start, dynamic linking and
// exit); goal for the headless start: at most 2.5 times the floor.
//
// Usage: bench_startup [--bin=PATH] [--runs=N] [--headless]
// The windowed runs need an X display: xvfb-run -a -s "-screen 0 1280x720x24" bench_startup
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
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
#include <thread>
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
};

// Starts the program on `frames` frames of the gameplay scene with a new data folder; with
// `frames` 0, the program only prints its version.
Child Spawn(const Settings& s, long frames) {
  Child c;
  char tmpl[] = "/tmp/sablewick-startup-XXXXXX";
  if (!mkdtemp(tmpl)) return c;
  c.dir = tmpl;
  std::vector<std::string> args = {
      s.bin, "--scene", "Sablewick", "--frames", std::to_string(frames), "--data-dir", c.dir + "/data"};
  if (s.headless) args.push_back("--headless");
  if (frames == 0) args = {s.bin, "--version"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = c.dir + "/stdout.txt", err = c.dir + "/stderr.txt";
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&c.pid, argv[0], &files, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return c;
}

// The exit code, or -1 for a crash; prints the child's errors when it failed.
int Finish(Child& c, int status) {
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0) {
    std::ifstream f(c.dir + "/stderr.txt");
    std::ostringstream ss;
    ss << f.rdbuf();
    std::fprintf(stderr, "sablewick exited with %d:\n%s\n", code, ss.str().c_str());
  }
  std::error_code ec;
  fs::remove_all(c.dir, ec);
  return code;
}

int Wait(Child& c) {
  int status = 0;
  while (waitpid(c.pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return Finish(c, status);
}

// A "Vm...:" field of /proc/<pid>/status in kB, or -1 when it cannot be read (the process
// has ended).
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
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

  // Timed from the spawn to the child's exit, `frames` 0 being the version floor.
  auto timed_run = [&s](long frames) -> double {
    const auto start = std::chrono::steady_clock::now();
    Child c = Spawn(s, frames);
    if (c.pid < 0) {
      std::fprintf(stderr, "cannot start %s\n", s.bin.c_str());
      return -1;
    }
    if (Wait(c) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::vector<double> ms, floor_ms;
  for (int i = 0; i < s.runs; ++i) {
    const double floor = timed_run(0);
    const double run = timed_run(1);
    if (floor < 0 || run < 0) return 1;
    floor_ms.push_back(floor);
    ms.push_back(run);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("start to first frame (one-frame run, shut-down included), %d runs:\n", s.runs);
  for (size_t i = 0; i < ms.size(); ++i)
    std::printf("  run %zu: %.1f ms (--version %.1f ms, %.2fx)\n", i + 1, ms[i], floor_ms[i],
                ms[i] / floor_ms[i]);
  const double med = median(ms), floor = median(floor_ms);
  std::printf("  min %.1f ms, median %.1f ms, max %.1f ms  goal < 1000 ms: %s\n", sorted.front(), med,
              sorted.back(), sorted.back() < 1000 ? "met" : "MISSED");
  std::printf("  floor (--version) median %.1f ms\n", floor);
  // The goal is set for the headless start; a windowed run shows its ratio for comparison.
  if (s.headless)
    std::printf("  RATIO headless start-up / floor: %.2fx (median %.1f ms / %.1f ms)  goal <= 2.5x: %s\n",
                med / floor, med, floor, med <= 2.5 * floor ? "met" : "MISSED");
  else
    std::printf("  RATIO windowed start-up / floor: %.2fx (median %.1f ms / %.1f ms)\n", med / floor, med,
                floor);

  // Peak memory: VmHWM only grows, so the last reading before the process ends is its peak.
  Child c = Spawn(s, 300);
  if (c.pid < 0) return 1;
  long hwm = -1, rss = -1;
  int status = 0;
  for (;;) {
    const long h = StatusKb(c.pid, "VmHWM");
    const long r = StatusKb(c.pid, "VmRSS");
    if (h > 0) hwm = h;
    if (r > 0) rss = r;
    const pid_t done = waitpid(c.pid, &status, WNOHANG);
    if (done == c.pid) break;
    if (done < 0 && errno != EINTR) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (Finish(c, status) != 0) return 1;
  const double hwm_mb = hwm * 1024 / 1e6, rss_mb = rss * 1024 / 1e6;
  std::printf(
      "300-frame run: peak resident memory (VmHWM) %.1f MB, last resident %.1f MB  goal < 200 MB: %s\n",
      hwm_mb, rss_mb, hwm > 0 && hwm_mb < 200 ? "met" : "MISSED");
  return 0;
}
