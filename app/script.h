// Plain-text scripts that drive a whole play session without a person, one action per
// line ('#' starts a comment):
//   frames N | wait SECONDS | wait-real SECONDS | press TARGET | type TARGET TEXT
//   call TARGET Type.Operation [ARG] | key NAME down|up | aim TARGET | screenshot FILE
//   expect-log TEXT | wait-log TEXT | expect-active TARGET true|false | expect-text TARGET TEXT
//   wait-active TARGET | mark TEXT | quit
// wait-log waits (up to 30 s of wall time) for a log line containing TEXT, for answers that
// come from other threads; wait-active as long for TARGET to be active. mark logs
// "Script mark: TEXT", so that a run watched from outside (scripts/measure-start) can time
// the moments a script reaches.
// A TARGET is an object path (/Hideout/Computer) or a tag (#GameController: the first
// active object with that tag). An unknown action, a missing target or a failed
// expectation stops the run with a message naming the line.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace app {

struct ScriptLine {
  int number = 0;
  std::string action;
  std::vector<std::string> args;  // split on spaces; `rest` keeps the text after the first argument
  std::string rest;               // text after the action
};

class ScriptRunner {
 public:
  // An action handler: returns false with `error` filled to stop the script.
  using Handler = std::function<bool(const ScriptLine& line, std::string* error)>;

  explicit ScriptRunner(engine::Engine& engine);

  // Actions beyond the built-in ones (key, aim, screenshot come from the front end).
  void SetHandler(const std::string& action, Handler handler);
  // Parses the whole script first; false with "FILE:LINE: reason" on an unknown action
  // or a malformed line.
  bool Load(const std::string& path, std::string* error);
  bool LoadText(const std::string& text, const std::string& label, std::string* error);

  // Runs actions until one waits. Call once per frame before the engine steps.
  void Tick();
  bool finished() const { return finished_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  bool quit_requested() const { return quit_; }
  // For handlers: go on with the next action only after `n` more frames (a screenshot
  // waits for the frame that draws it).
  void WaitFrames(long n) { wait_frames_ = n; }

  // Object by path or #tag; null when missing.
  engine::SceneObject* FindTarget(const std::string& target) const;

 private:
  bool Run(const ScriptLine& line, std::string* error);
  bool Fail(const ScriptLine& line, const std::string& why);

  engine::Engine& engine_;
  std::string label_;
  std::vector<ScriptLine> lines_;
  std::map<std::string, Handler> handlers_;
  size_t next_ = 0;
  long wait_frames_ = 0;
  double wait_game_until_ = -1;
  double wait_real_until_ = -1;
  // wait-log / wait-active: the text or target awaited, its script line, and when waiting
  // for it fails.
  static constexpr int kWaitLogSeconds = 30;
  std::string wait_log_;
  std::string wait_active_;
  int wait_log_line_ = 0;
  std::chrono::steady_clock::time_point wait_log_deadline_;
  bool finished_ = false;
  bool quit_ = false;
  std::string error_;
  // Only while a script with expect-log runs: a capture keeps every line it sees.
  std::unique_ptr<engine::LogCapture> log_;
  int log_cursor_ = 0;
};

}  // namespace app
