/*
 * Sends each log line to stderr, an optional file and the live captures under one process-wide
 * mutex, so lines from different threads don't mix. A capture registers itself on construction,
 * unregisters on destruction, and keeps its own copy of the lines under a second mutex. Logging
 * locks the global mutex first and then the capture's, so code holding a capture's mutex must not
 * log.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  bool echo = true;
  std::ofstream file;
  // Not owned: each pointer stays valid because the LogCapture destructor removes it under
  // `mutex`.
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging may run during static teardown
  return *state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
    default:
      return "";
  }
}

}  // namespace

void LogAt(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.echo) std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  if (s.file.is_open()) {
    s.file << Prefix(level) << text << '\n';
    // Flushed per line so that the text has left the process if it crashes next.
    s.file.flush();
  }
  for (LogCapture* c : s.captures) c->Push(level, text);
}

void Log(std::string_view text) { LogAt(LogLevel::Log, text); }
void LogWarning(std::string_view text) { LogAt(LogLevel::Warning, text); }
void LogError(std::string_view text) { LogAt(LogLevel::Error, text); }

void SetLogEcho(bool on) {
  std::lock_guard lock(State().mutex);
  State().echo = on;
}

bool SetLogFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed before the new one is tried, so a failed open leaves no log file.
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

LogCapture::LogCapture() {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  // Waits for a LogAt in progress, which could otherwise push into a destroyed capture.
  std::lock_guard lock(State().mutex);
  auto& v = State().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void LogCapture::Push(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Takes no lock here: Find locks mutex_, and one thread can't lock a std::mutex twice.
bool LogCapture::Contains(std::string_view fragment) const { return Find(fragment) >= 0; }

bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(fragment) != std::string::npos;
  }));
}

int LogCapture::Find(std::string_view fragment, int from) const {
  std::lock_guard lock(mutex_);
  // A negative `from` starts at 0; one past the end skips the loop and gives -1.
  for (int i = std::max(0, from); i < static_cast<int>(lines_.size()); ++i)
    if (lines_[i].text.find(fragment) != std::string::npos) return i;
  return -1;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
