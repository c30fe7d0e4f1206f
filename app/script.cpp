/*
 * Checks a whole script before any of it runs, then plays it a little per frame. LoadText turns
 * the text into numbered lines, and Tick hands them to Run in order until an action leaves a wait
 * behind. Run only records what is awaited; a later Tick tests it, clears it and goes on with the
 * next line. A failure while running stores a message with label and line number and finishes the
 * run. Handlers have to be set before loading, since unknown action names are refused there.
 */
#include "app/script.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/platform/files.h"

namespace app {
namespace {

// Names accepted without a handler. expect-text is listed so that its arguments are checked at
// load, but Run has no branch for it and relies on a handler.
const std::set<std::string>& BuiltIn() {
  static const std::set<std::string> names = {
      "frames",   "wait",          "wait-real",   "press",       "type", "call", "expect-log",
      "wait-log", "expect-active", "expect-text", "wait-active", "mark", "quit"};
  return names;
}

// Drops the carriage return too, so lines of a text with CRLF endings parse like the others. A
// blank line gives "".
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Bounds of the waiting actions, so a typo (1e19, inf) is a clear error rather than a count
// cut to another value or a wait that never ends.
constexpr long kMaxFrames = 100'000'000;  // about 19 days at 60 frames a second
// One day: 24 * 3600 s.
constexpr double kMaxWaitSeconds = 86'400;

// Writes the result only on success. "1e19" is refused because parsing stops at the e, "5.5"
// because it stops at the dot.
bool ParseFrames(const std::string& s, long* out) {
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0 || v > kMaxFrames) return false;
  *out = v;
  return true;
}

// std::stod throws when there is no number or it is out of range, hence the catch. It also accepts
// "inf", "nan" and the start of "2s", which the checks on the result turn away.
bool ParseSeconds(const std::string& s, double* out) {
  try {
    size_t used = 0;
    const double v = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(v) || v < 0 || v > kMaxWaitSeconds) return false;
    *out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// Why a waiting action's argument is refused, for the line's message.
std::string NumberRule(const std::string& action) {
  if (action == "frames") return "a whole number of frames from 0 to " + std::to_string(kMaxFrames);
  return "seconds from 0 to " + std::to_string(static_cast<long>(kMaxWaitSeconds));
}

// The text after the first `n` space-separated words of `s`.
std::string After(const std::string& s, int n) {
  // Each round skips one word and stops at the space behind it, so the spacing inside the
  // remainder survives: "type /Menu/Name Ann  Lee" with n = 1 gives "/Menu/Name Ann  Lee". With
  // nothing after the n words the result is "".
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = s.find_first_not_of(' ', pos);
    if (pos == std::string::npos) return "";
    pos = s.find(' ', pos);
    if (pos == std::string::npos) return "";
  }
  return Trim(s.substr(pos));
}

}  // namespace

ScriptRunner::ScriptRunner(engine::Engine& engine) : engine_(engine) {}

void ScriptRunner::SetHandler(const std::string& action, Handler handler) {
  handlers_[action] = std::move(handler);
}

bool ScriptRunner::Load(const std::string& path, std::string* error) {
  // A regular file only: a folder is an error, not an empty script, and a FIFO or device is
  // not waited on or read without end.
  engine::platform::FileError read_error;
  const std::optional<std::string> text = engine::platform::ReadTextFile(path, &read_error);
  if (!text) {
    *error = path + ": cannot read the script: " + read_error.reason;
    return false;
  }
  return LoadText(*text, path, error);
}

// A refused script is reported through `error` alone: failed() does not change, and the lines read
// before the bad one stay in lines_.
bool ScriptRunner::LoadText(const std::string& text, const std::string& label, std::string* error) {
  label_ = label;
  lines_.clear();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count as well, so messages give the line as an editor shows it.
    ++number;
    std::string s = Trim(raw);
    // Only a # at the start makes a comment; later in the line it may begin a tag target.
    if (s.empty() || s[0] == '#') continue;
    ScriptLine line;
    line.number = number;
    std::istringstream words(s);
    words >> line.action;
    for (std::string w; words >> w;) line.args.push_back(w);
    line.rest = After(s, 1);
    auto bad = [&](const std::string& why) {
      *error = label + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    // A name may come from either list, so handlers for extra actions must already be registered
    // here.
    if (!BuiltIn().count(line.action) && !handlers_.count(line.action))
      return bad("unknown action \"" + line.action + "\"");
    const size_t n = line.args.size();
    if (line.action == "frames" || line.action == "wait" || line.action == "wait-real") {
      if (n != 1) return bad(line.action + " takes one number");
      long frames = 0;
      double seconds = 0;
      // The values are dropped: this only proves that they parse, and Run parses them again
      // without looking at the result.
      const bool ok =
          line.action == "frames" ? ParseFrames(line.args[0], &frames) : ParseSeconds(line.args[0], &seconds);
      if (!ok)
        return bad(line.action + " takes one number: " + NumberRule(line.action) + ", not \"" + line.args[0] +
                   "\"");
    } else if (line.action == "press" && n != 1) {
      return bad("press takes a target");
    } else if (line.action == "type" && n < 1) {
      // A target alone passes, and Run then sets an empty text.
      return bad("type takes a target and a text");
    } else if (line.action == "call" && n < 2) {
      return bad("call takes a target, an operation and an optional argument");
    } else if ((line.action == "expect-log" || line.action == "wait-log" || line.action == "mark") &&
               line.rest.empty()) {
      return bad(line.action + " takes a text");
    } else if (line.action == "expect-active" &&
               (n != 2 || (line.args[1] != "true" && line.args[1] != "false"))) {
      return bad("expect-active takes a target and true or false");
    } else if (line.action == "wait-active" && n != 1) {
      return bad("wait-active takes a target");
    } else if (line.action == "expect-text" && n < 1) {
      return bad("expect-text takes a target and a text");
    } else if (line.action == "quit" && n != 0) {
      return bad("quit takes nothing");
    }
    lines_.push_back(std::move(line));
  }
  next_ = 0;
  // A script with only comments or blank lines is done before the first Tick.
  finished_ = lines_.empty();
  log_.reset();
  log_cursor_ = 0;
  // Run and Tick use log_ without a null check; this loop makes that valid by creating the capture
  // whenever a line reads the log.
  for (const ScriptLine& l : lines_)
    if (l.action == "expect-log" || l.action == "wait-log") {
      log_ = std::make_unique<engine::LogCapture>();
      break;
    }
  return true;
}

// Besides #tag and /path, a bare word is looked up as an object name.
engine::SceneObject* ScriptRunner::FindTarget(const std::string& target) const {
  if (target.empty()) return nullptr;
  if (target[0] == '#') return engine_.FindWithTag(target.substr(1));
  if (target[0] == '/') return engine_.Find(target);
  return engine_.FindByName(target);
}

bool ScriptRunner::Fail(const ScriptLine& line, const std::string& why) {
  error_ = label_ + ":" + std::to_string(line.number) + ": " + why;
  finished_ = true;
  return false;
}

void ScriptRunner::Tick() {
  if (finished_) return;
  // The count drops before it is tested: after "frames 2" the next Tick leaves 1 and returns, the
  // one after reaches 0 and goes on.
  if (wait_frames_ > 0 && --wait_frames_ > 0) return;
  if (wait_game_until_ >= 0) {
    // The small margin absorbs rounding in the summed frame times, which could otherwise cost one
    // more frame. -1 stands for no wait.
    if (engine_.time().time + 1e-6 < wait_game_until_) return;
    wait_game_until_ = -1;
  }
  if (wait_real_until_ >= 0) {
    if (engine_.RealTime() + 1e-6 < wait_real_until_) return;
    wait_real_until_ = -1;
  }
  if (!wait_log_.empty()) {
    // Answers from other threads come in wall time, whatever the engine's clock does.
    const int at = log_->Find(wait_log_, log_cursor_);
    if (at < 0) {
      // The deadline counts only once the search has failed, so a line that is already there
      // passes even when this Tick comes late.
      if (std::chrono::steady_clock::now() < wait_log_deadline_) return;
      error_ = label_ + ":" + std::to_string(wait_log_line_) + ": waited " + std::to_string(kWaitLogSeconds) +
               " s for a log line containing \"" + wait_log_ + "\"";
      finished_ = true;
      return;
    }
    // Later searches start behind this match, so two equal wait-log lines need two matching log
    // lines.
    log_cursor_ = at + 1;
    wait_log_.clear();
  }
  if (!wait_active_.empty()) {
    // What appears after a count-down in unscaled time: a slow machine's clamped frames make
    // that take longer in wall time, so wait for the object itself.
    const engine::SceneObject* o = FindTarget(wait_active_);
    // The target is looked up anew on each Tick, and a missing object is waited for just like an
    // inactive one.
    if (!o || !o->active_in_hierarchy()) {
      if (std::chrono::steady_clock::now() < wait_log_deadline_) return;
      error_ = label_ + ":" + std::to_string(wait_log_line_) + ": waited " + std::to_string(kWaitLogSeconds) +
               " s for " + wait_active_ + " to become active";
      finished_ = true;
      return;
    }
    wait_active_.clear();
  }
  // Actions that do not wait share one frame. next_ moves on before Run, so after a wait the
  // script resumes at the following line.
  while (next_ < lines_.size()) {
    const ScriptLine& line = lines_[next_++];
    std::string why;
    if (!Run(line, &why)) {
      Fail(line, why);
      return;
    }
    if (quit_) {
      finished_ = true;
      return;
    }
    // Must name the same waits as the checks at the top of Tick; a new kind missing here would let
    // the next action run at once.
    if (wait_frames_ > 0 || wait_game_until_ >= 0 || wait_real_until_ >= 0 || !wait_log_.empty() ||
        !wait_active_.empty())
      return;
  }
  // Reached only when the last line has left no wait pending, so a closing "wait 5" is still
  // waited out.
  finished_ = true;
}

bool ScriptRunner::Run(const ScriptLine& line, std::string* error) {
  const std::string& a = line.action;
  // Handlers come first, so one registered under a built-in name replaces that action.
  if (auto h = handlers_.find(a); h != handlers_.end()) return h->second(line, error);

  // The numbers were checked when the script was loaded.
  long frames = 0;
  double seconds = 0;
  if (a == "frames") {
    ParseFrames(line.args[0], &frames);
    wait_frames_ = frames;
    return true;
  }
  if (a == "wait") {
    ParseSeconds(line.args[0], &seconds);
    // Counted from the moment the action runs. "wait 0" still ends this Tick, because the target
    // time is not negative, whereas "frames 0" goes straight on.
    wait_game_until_ = engine_.time().time + seconds;
    return true;
  }
  if (a == "wait-real") {
    ParseSeconds(line.args[0], &seconds);
    wait_real_until_ = engine_.RealTime() + seconds;
    return true;
  }
  if (a == "quit") {
    quit_ = true;
    return true;
  }
  if (a == "mark") {
    engine::Log("Script mark: " + line.rest);
    return true;
  }
  if (a == "wait-log") {
    wait_log_ = line.rest;
    wait_log_line_ = line.number;
    wait_log_deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitLogSeconds);
    return true;
  }
  if (a == "wait-active") {
    wait_active_ = line.args[0];
    wait_log_line_ = line.number;
    // Shares the deadline and line number with wait-log, as Tick stops after either one is set.
    wait_log_deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitLogSeconds);
    return true;
  }
  if (a == "expect-log") {
    // Looks once, without waiting, and only at lines after the last match, so expectations must
    // follow the order of the log.
    int at = log_->Find(line.rest, log_cursor_);
    if (at < 0) {
      *error = "expected a log line containing \"" + line.rest + "\"";
      return false;
    }
    log_cursor_ = at + 1;
    return true;
  }
  // The actions below all have a target in args[0]; LoadText has made sure that it exists.
  engine::SceneObject* target = FindTarget(line.args[0]);
  if (!target) {
    *error = "no object " + line.args[0];
    return false;
  }
  if (a == "expect-active") {
    const bool want = line.args[1] == "true";
    if (target->active_in_hierarchy() != want) {
      *error = line.args[0] + " is " + (want ? "not active" : "active");
      return false;
    }
    return true;
  }
  if (a == "press") {
    if (!target->active_in_hierarchy()) {
      *error = line.args[0] + " is not active, it cannot be pressed";
      return false;
    }
    if (!target->GetComponent("Button") || !engine::CallOperation(*target, "Button.Click")) {
      *error = line.args[0] + " is not a button";
      return false;
    }
    return true;
  }
  if (a == "type") {
    // The text comes from rest rather than args, so repeated spaces inside it are kept.
    if (!target->GetComponent("InputField") ||
        !engine::CallOperation(*target, "InputField.SetText", engine::OpArg{After(line.rest, 1)})) {
      *error = line.args[0] + " is not an input field";
      return false;
    }
    return true;
  }
  if (a == "call") {
    const std::string& call = line.args[1];
    const std::string arg_text = After(line.rest, 2);
    std::string type_name, op = call;
    // "Panel.Show" asks for Show on a Panel component; plain "Show" leaves the type empty and
    // matches any component that has the operation.
    if (auto dot = call.find('.'); dot != std::string::npos) {
      type_name = call.substr(0, dot);
      op = call.substr(dot + 1);
    }
    // The first component that fits takes the call. Components whose type is not in the registry
    // are passed over.
    for (auto& c : target->components()) {
      const engine::TypeInfo* t = engine::Registry::Get().Find(c->TypeName());
      if (!t || (!type_name.empty() && !t->IsA(type_name))) continue;
      const engine::Operation* o = t->FindOperation(op);
      if (!o) continue;
      // The operation's declared kind decides how the text is read; an argument that names an
      // object is resolved with the same rules as a target.
      auto parsed = engine::ParseArg(o->arg, arg_text,
                                     [this](std::string_view p) { return FindTarget(std::string(p)); });
      // A bad argument ends the action here; later components with the same operation are not
      // tried.
      if (!parsed) {
        *error = call + " takes " + engine::ArgKindName(o->arg) +
                 (arg_text.empty() ? "" : ", not \"" + arg_text + "\"");
        return false;
      }
      engine::CallOperation(*c, op, *parsed);
      return true;
    }
    *error = line.args[0] + " has no operation " + call;
    return false;
  }
  *error = "unknown action " + a;
  return false;
}

}  // namespace app
