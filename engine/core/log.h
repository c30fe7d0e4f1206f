// Engine log: three levels to stderr, to an optional log file and to capture sinks
// that tests (and the script runner's expect-log) read. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Log = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void LogAt(LogLevel level, std::string_view text);

// Echo to stderr (on by default; tests and benchmarks may quieten it).
void SetLogEcho(bool on);
// Also append every line to this file (empty path closes it). Returns false when it cannot be opened.
bool SetLogFile(const std::string& path);

// Records every line logged while it lives. Several may exist at once.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // True when some line contains `fragment` (at `level`, or any level when not given).
  bool Contains(std::string_view fragment) const;
  bool Contains(std::string_view fragment, LogLevel level) const;
  // How many lines contain `fragment`.
  int Count(std::string_view fragment) const;
  // Index of the first line at or after `from` that contains `fragment`, or -1.
  int Find(std::string_view fragment, int from = 0) const;
  void Clear();

 private:
  friend void LogAt(LogLevel, std::string_view);
  void Push(LogLevel level, std::string_view text);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
