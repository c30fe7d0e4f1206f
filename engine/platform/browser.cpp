// Browser links through xdg-open, started with fork and exec so the URL is never seen by a shell.
#include "engine/platform/browser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace engine::platform {
namespace {

struct LauncherState {
  std::mutex mutex;
  UrlLauncher launcher;
};

LauncherState& State() {
  static LauncherState state;
  return state;
}

// The first executable `name` along $PATH, or empty.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

}  // namespace

bool IsWebUrl(const std::string& url) {
  std::string lower;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;  // spaces and control characters
    lower += static_cast<char>(std::tolower(u));
  }
  size_t host = 0;
  if (lower.rfind("http://", 0) == 0) {
    host = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    host = 8;
  } else {
    return false;
  }
  return host < lower.size() && lower[host] != '/' && lower[host] != '?' && lower[host] != '#';
}

namespace {
// An address as the log shows it: long ones cut, so one bad call cannot flood the log.
std::string Shown(const std::string& url) {
  constexpr std::size_t kMax = 120;
  return url.size() <= kMax ? url
                            : url.substr(0, kMax) + "... (" + std::to_string(url.size()) + " characters)";
}
}  // namespace

bool OpenURL(const std::string& url) {
  if (!IsWebUrl(url)) {
    LogWarning("Refused to open \"" + Shown(url) + "\": only http and https addresses are opened");
    return false;
  }
  UrlLauncher launcher;
  {
    std::lock_guard lock(State().mutex);
    launcher = State().launcher;
  }
  return launcher ? launcher(url) : LaunchWithXdgOpen(url);
}

void SetUrlLauncher(UrlLauncher launcher) {
  std::lock_guard lock(State().mutex);
  State().launcher = std::move(launcher);
}

bool LaunchWithXdgOpen(const std::string& url) {
  const std::string program = FindInPath("xdg-open");
  if (program.empty()) {
    Log("xdg-open is not installed; cannot open " + Shown(url));
    return false;
  }
  // Everything the child needs is made before fork: after it only async-signal-safe calls run.
  std::string arg0 = "xdg-open", arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) {
    LogError(std::string("Cannot start xdg-open: ") + std::strerror(errno));
    return false;
  }
  if (child == 0) {
    // The intermediate child starts the opener and leaves at once, so the opener is adopted by
    // init and never lingers as our zombie.
    ::setsid();
    if (::fork() == 0) {
      ::execv(program.c_str(), argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace engine::platform
