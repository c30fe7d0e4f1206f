// What the program costs while nothing moves: the CPU share (cores busy) of the real program
// resting on a still screen, next to a bare SDL2 + OpenGL program (bench_bare_gl) that clears and
// swaps at the same frame cap (144). Both run as child processes for the same number of seconds
// and their CPU time (user + system, every thread) is read from /proc/<pid>/stat at the start
// and the end of that stretch; the scenes are timed only once they have come up (the script
// writes a screenshot as its mark). Each case runs with LP_NUM_THREADS=2 and with the
// rasteriser's own thread count, the program and the floor in turns.
//
// Cases: the main menu with the daily-reward calendar open (a first start), and the gameplay scene
// paused (Escape) behind its pause panel.
// Goal: each at most 1.5 times the bare program.
//
// Usage: bench_idle [--bin=PATH] [--bare=PATH] [--seconds=S] [--runs=N]
// Needs an X display: xvfb-run -a -s "-screen 0 1280x720x24" bench_idle
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
using Clock = std::chrono::steady_clock;

struct Settings {
  std::string bin = SW_SABLEWICK_BIN;
  std::string bare = SW_BARE_GL_BIN;
  double seconds = 5;
  int runs = 3;
};

// CPU seconds (user + system, all threads) of a live process; negative once it has gone.
double CpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i < 14; ++i) rest >> field;
  long long utime = 0, stime = 0;
  rest >> utime >> stime;
  if (!rest) return -1;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A child with its own folder; `threads` empty leaves LP_NUM_THREADS unset.
struct Child {
  pid_t pid = -1;
  std::string dir;
};

Child Spawn(std::vector<std::string> args, const std::string& dir, const std::string& threads) {
  Child c;
  c.dir = dir;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("LP_NUM_THREADS=", 0) != 0) env.emplace_back(*e);
  if (!threads.empty()) env.push_back("LP_NUM_THREADS=" + threads);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&c.pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return c;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Waits for `mark` to appear (up to 60 s), lets the program settle, then measures `seconds` of
// CPU; the child is then stopped. Returns cores busy, or negative on a failure.
double MeasureChild(Child& c, const std::string& mark, double seconds) {
  if (c.pid < 0) return -1;
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
  bool marked = false;
  while (Clock::now() < give_up) {
    if (fs::exists(mark)) {
      marked = true;
      break;
    }
    int status = 0;
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
      std::fprintf(stderr, "the child ended before its mark:\n%s\n", ReadAll(c.dir + "/stderr.txt").c_str());
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double cores = -1;
  if (marked) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpu0 = CpuSeconds(c.pid);
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = CpuSeconds(c.pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    if (cpu0 >= 0 && cpu1 >= 0) cores = (cpu1 - cpu0) / wall;
  } else {
    std::fprintf(stderr, "no mark %s within 60 s\n", mark.c_str());
  }
  kill(c.pid, SIGTERM);
  int status = 0;
  while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return cores;
}

struct Case {
  const char* name;
  const char* scene;
  const char* script;  // before the mark; "MARK" stands for the mark's path
};

const Case kCases[] = {
    {"idle menu, daily rewards open", "Splash",
     "wait-active /UI/DailyRewardsPanel\npress /UI/Brightness/DoneButton\nexpect-active /UI/Brightness "
     "false\n"
     "wait-real 0.5\nscreenshot MARK\nwait-real 600\nquit\n"},
    {"paused gameplay", "Sablewick",
     "frames 30\nkey Escape down\nframes 1\nkey Escape up\nframes 2\nexpect-active /UI/PauseMenu/Panel true\n"
     "wait-real 0.5\nscreenshot MARK\nwait-real 600\nquit\n"},
};

double RunGame(const Settings& s, const Case& k, const std::string& threads) {
  char tmpl[] = "/tmp/sablewick-idle-XXXXXX";
  if (!mkdtemp(tmpl)) return -1;
  const std::string dir = tmpl, mark = dir + "/mark.png";
  std::string script = k.script;
  for (size_t at; (at = script.find("MARK")) != std::string::npos;) script.replace(at, 4, mark);
  std::ofstream(dir + "/idle.txt") << script;
  Child c = Spawn({s.bin, "--scene", k.scene, "--data-dir", dir + "/data", "--script", dir + "/idle.txt"},
                  dir, threads);
  const double cores = MeasureChild(c, mark, s.seconds);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return cores;
}

double RunBare(const Settings& s, const std::string& threads) {
  char tmpl[] = "/tmp/sablewick-bare-XXXXXX";
  if (!mkdtemp(tmpl)) return -1;
  const std::string dir = tmpl, mark = dir + "/mark";
  Child c = Spawn({s.bare, "--fps=144", "--seconds=600", "--mark=" + mark}, dir, threads);
  const double cores = MeasureChild(c, mark, s.seconds);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return cores;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool Parse(int argc, char** argv, Settings* s) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--bin=", 0) == 0) {
      s->bin = a.substr(6);
    } else if (a.rfind("--bare=", 0) == 0) {
      s->bare = a.substr(7);
    } else if (a.rfind("--seconds=", 0) == 0) {
      s->seconds = std::clamp(std::atof(a.c_str() + 10), 0.5, 120.0);
    } else if (a.rfind("--runs=", 0) == 0) {
      s->runs = std::max(1, std::atoi(a.c_str() + 7));
    } else {
      std::fprintf(stderr, "usage: bench_idle [--bin=PATH] [--bare=PATH] [--seconds=S] [--runs=N]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!Parse(argc, argv, &s)) return 2;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "no DISPLAY: run under xvfb-run\n");
    return 2;
  }
  std::printf("idle CPU share (cores busy over %.1f s, median of %d), frame cap 144, %s\n", s.seconds, s.runs,
              s.bin.c_str());
  for (const char* threads : {"2", ""}) {
    for (const Case& k : kCases) {
      std::vector<double> game, bare;
      for (int r = 0; r < s.runs; ++r) {
        const double b = RunBare(s, threads);
        const double g = RunGame(s, k, threads);
        if (b < 0 || g < 0) return 1;
        bare.push_back(b);
        game.push_back(g);
      }
      const double g = Median(game), b = Median(bare);
      const bool met = g <= 1.5 * b;
      std::printf(
          "  LP_NUM_THREADS=%-7s %-32s %.3f cores, bare GL %.3f cores  RATIO %.2fx  goal <= 1.5x: %s\n",
          *threads ? threads : "(unset)", k.name, g, b, b > 0 ? g / b : 0.0, met ? "met" : "MISSED");
      std::fflush(stdout);
    }
  }
  return 0;
}
