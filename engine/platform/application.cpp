// Application facts and the data and content folders.
#include "engine/platform/application.h"

#include <cstdlib>
#include <mutex>

#include "engine/core/log.h"
#include "engine/platform/files.h"

namespace engine::platform {
namespace {

// Holds the program's facts and folders in one process-wide record. The data path is resolved
// lazily: both setters that affect it only clear the cached path, and the next request picks the
// override or the environment's default, creates the folder and caches the result. An override
// outranks the application facts, so new facts change the path only while none is set.
struct Folders {
  std::mutex mutex;
  std::string data_override;
  std::string data;  // resolved and created; empty until first use after a change
  std::string content = SW_CONTENT_DIR;
  ApplicationInfo application;
};

Folders& State() {
  static Folders folders;
  return folders;
}

// getenv gives null for an unset variable, which a std::string must not be built from; unset and
// empty thus read the same.
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string DefaultDataPath(const std::string& folder) {
  const std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
  if (!xdg.empty()) return JoinPath(xdg, folder);
  const std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return JoinPath(JoinPath(home, ".local/share"), folder);
  return "./" + folder + "-data";
}

}  // namespace

const std::string& PersistentDataPath() {
  Folders& s = State();
  std::lock_guard lock(s.mutex);
  if (s.data.empty()) {
    s.data = s.data_override.empty() ? DefaultDataPath(s.application.data_folder) : s.data_override;
    FileError error;
    // A failure is only logged: the path stays cached and is returned without another attempt
    // until a setter clears it.
    if (!MakeDirectories(s.data, &error)) {
      LogError("Cannot create the data folder " + error.path + ": " + error.reason);
    }
  }
  return s.data;
}

void SetPersistentDataPath(const std::string& path) {
  Folders& s = State();
  std::lock_guard lock(s.mutex);
  s.data_override = path;
  s.data.clear();
}

const std::string& ContentPath() {
  Folders& s = State();
  std::lock_guard lock(s.mutex);
  return s.content;
}

void SetContentPath(const std::string& path) {
  Folders& s = State();
  std::lock_guard lock(s.mutex);
  s.content = path.empty() ? std::string(SW_CONTENT_DIR) : path;
}

const ApplicationInfo& Application() { return State().application; }

void SetApplication(const ApplicationInfo& info) {
  Folders& s = State();
  std::lock_guard lock(s.mutex);
  s.application = info;
  // The name must be a single path component, so "studio/game" or ".." falls back to the default
  // "untitled".
  if (s.application.data_folder.empty() || s.application.data_folder.find('/') != std::string::npos ||
      s.application.data_folder == "." || s.application.data_folder == "..")
    s.application.data_folder = ApplicationInfo().data_folder;
  s.data.clear();
}

}  // namespace engine::platform
