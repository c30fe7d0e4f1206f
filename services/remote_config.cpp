/*
 * Fetches remote values in one step and puts them in force in another. FetchAsync asks an http(s)
 * address or a local file, Answer parses the body into fetched_ and settles info_ and the task,
 * and activation copies fetched_ to active_ and keeps it on disk, where the next instance's
 * constructor reads it. in_flight_ holds the one running fetch, and callers' continuations wait
 * inside its task until Finish runs them. Delayed file answers and activations look at alive_
 * before they touch the object.
 */
#include "services/remote_config.h"

#include <chrono>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "engine/platform/json_text.h"
#include "engine/platform/reachability.h"
#include "engine/platform/service_clock.h"
#include "services/config_file.h"

namespace services {
namespace {

constexpr const char* kActiveFile = "remote_config_active.json";
std::unique_ptr<RemoteConfig> g_instance;

// Seconds since the Unix epoch on the stand-ins' clock (the program's own in a headless run).
double Now() { return engine::platform::ServiceEpochNow(); }

std::string ActivePath() {
  return engine::platform::JoinPath(engine::platform::PersistentDataPath(), kActiveFile);
}

bool IsHttp(const std::string& source) {
  return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// A "Retry-After: N" header of an answer is not handed to us; throttled answers name their end
// in the body instead ({"retry_after": seconds}) when they want to.
double RetryAfter(const std::string& body, double fallback) {
  nlohmann::json j = engine::platform::ParseJsonText(body);
  if (j.is_object() && j.contains("retry_after") && j["retry_after"].is_number()) {
    const double v = j["retry_after"].get<double>();
    // {"retry_after": 30} gives 30. Zero, a negative number, or a week (604800 s) and more gives
    // the fallback, so an answer cannot block fetching for longer than that.
    if (v > 0 && v < 86400 * 7) return v;
  }
  return fallback;
}

// A file source names a file inside the data or the content folder: a relative path with no
// ".." step, no other scheme and no absolute start.
bool IsConfinedFileName(const std::string& name) {
  // Refusing ':' covers drive letters as well as schemes, and refusing the backslash keeps '/' the
  // one separator that the loop below must know.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    // Steps are compared whole: "a/../b" is refused at its second step, while "a..b" passes.
    // Without a further '/', end is the length of the name, and the next start lies past it, which
    // ends the loop.
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// How the service answers (see RemoteConfigSettings); a wrong member keeps its default.
static void ReadAnswering(const nlohmann::json& j, RemoteConfigSettings* s) {
  std::string error;
  s->fetch_latency.Read(j, "fetch_latency_seconds", &error);
  s->activation_latency.Read(j, "activation_latency_seconds", &error);
  ReadRate(j, "fetch_failure_rate", &s->fetch_failure_rate, &error);
  ReadRate(j, "throttle_rate", &s->throttle_rate, &error);
  if (auto seed = j.find("seed"); seed != j.end() && seed->is_number_unsigned())
    s->seed = static_cast<uint32_t>(seed->get<uint64_t>());
  if (!error.empty()) engine::LogError("remote_config.json: " + error + "; the default is kept");
}

// JSON true and 1 arrive here as the texts "true" and "1" and count as true; 1.0 arrives as "1.0"
// and does not.
bool ConfigValue::BooleanValue() const {
  return text == "true" || text == "1" || text == "True" || text == "TRUE";
}

// Problems are logged and leave defaults in place. An empty source is a valid result: a later
// fetch then ends with an error that says none is configured.
RemoteConfigSettings RemoteConfigSettings::Load() {
  RemoteConfigSettings s;
  std::optional<nlohmann::json> j = ReadConfigJson("remote_config.json");
  if (!j || !j->is_object()) {
    engine::LogError("remote_config.json is missing or not an object: remote configuration has no source");
    return s;
  }
  if (auto it = j->find("source"); it != j->end()) {
    if (!it->is_string())
      engine::LogError("remote_config.json: \"source\" must be a text; remote configuration has no source");
    else if (IsHttp(it->get<std::string>()) || IsConfinedFileName(it->get<std::string>()))
      s.source = it->get<std::string>();
    else
      engine::LogError("remote_config.json: \"source\" \"" +
                       engine::platform::LoggableUrl(it->get<std::string>()) +
                       "\" is neither an http(s) address nor a file inside the data or content "
                       "folder; remote configuration has no source");
  }
  std::string error;
  if (!engine::platform::ReadJsonNumber(*j, "fetch_timeout_seconds", s.fetch_timeout_seconds, 0.1, 600.0,
                                        &error))
    engine::LogError("remote_config.json: " + error + "; the default is kept");
  error.clear();
  if (!engine::platform::ReadJsonNumber(*j, "throttle_seconds", s.throttle_seconds, 0.0, 7 * 86400.0, &error))
    engine::LogError("remote_config.json: " + error + "; the default is kept");
  ReadAnswering(*j, &s);
  return s;
}

void FetchTask::ContinueWithOnMainThread(std::function<void(const FetchTask&)> next) {
  if (!next) return;
  // While the task runs, the continuation waits in next_ for Finish; afterwards it goes straight
  // to the dispatcher.
  if (state_ == TaskState::Running) {
    next_.push_back(std::move(next));
    return;
  }
  // A task that has ended continues on a later dispatch, as a real one would.
  engine::platform::Dispatcher().Enqueue([next = std::move(next), keep = state_, error = error_] {
    // The late continuation gets a fresh task carrying just the state and the error, so it does
    // not need the original to be alive.
    FetchTask copy;
    copy.state_ = keep;
    copy.error_ = error;
    next(copy);
  });
}

void FetchTask::Abandon() {
  if (state_ != TaskState::Running) return;
  state_ = TaskState::Canceled;
  error_ = "the remote configuration stopped";
  // Moved out first: dropping a continuation may drop the last other hold on this task.
  std::vector<std::function<void(const FetchTask&)>> dropped = std::move(next_);
  next_.clear();
}

void FetchTask::Finish(TaskState state, std::string error) {
  // The first ending wins; a later Finish changes nothing and runs nothing.
  if (state_ != TaskState::Running) return;
  state_ = state;
  error_ = std::move(error);
  // Runs from a local list, with the new state already set: a continuation that adds another one
  // sends it to the dispatcher instead of into the list being walked.
  std::vector<std::function<void(const FetchTask&)>> next = std::move(next_);
  next_.clear();
  for (auto& n : next) n(*this);
}

bool ParseRemoteValues(const std::string& body, std::map<std::string, ConfigValue>* out,
                       std::string* reason) {
  // The save file's limits: a value nested deeper would overflow the stack when written out below.
  std::string error;
  nlohmann::json j = engine::platform::ParseJsonText(body, &error);
  if (j.is_discarded() || !j.is_object()) {
    if (reason) *reason = j.is_discarded() ? "not valid JSON (" + error + ")" : "not a JSON object";
    return false;
  }
  // Cleared only once the body has parsed, so a refused body leaves the caller's map as it was.
  out->clear();
  // Texts are stored bare and other values as compact JSON: "hi" gives hi, 5 gives 5, true gives
  // true, null gives null and {"a": 1} gives {"a":1}.
  for (auto& [key, value] : j.items())
    (*out)[key] =
        ConfigValue{value.is_string() ? value.get<std::string>()
                                      : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
  return true;
}

RemoteConfig::RemoteConfig(RemoteConfigSettings settings) : settings_(std::move(settings)) {
  // Load has made this check already, but settings can also be handed to the constructor directly.
  if (!settings_.source.empty() && !IsHttp(settings_.source) && !IsConfinedFileName(settings_.source)) {
    engine::LogError("remote configuration: the source \"" + engine::platform::LoggableUrl(settings_.source) +
                     "\" is outside the data and content folders; it is not read");
    settings_.source.clear();
  }
  // Leftovers of a keep of the active values cut off by a kill; the file itself is always whole.
  engine::platform::RemoveStrayTemporaryFiles(ActivePath());
  dice_.Seed(settings_.seed);
  // Values activated in an earlier run can be read before the first fetch. has_fetched_ stays
  // false, so activating before a fetch leaves them in place.
  if (std::optional<std::string> text = engine::platform::ReadTextFile(ActivePath())) {
    std::string reason;
    if (!ParseRemoteValues(*text, &active_, &reason))
      engine::LogError(ActivePath() + ": " + reason + "; no remote values are active");
  }
}

RemoteConfig::~RemoteConfig() {
  *alive_ = false;
  // The HTTP handler captures a bare `this` and does not look at alive_, so its request is
  // cancelled here.
  request_.Cancel();
  // A fetch still in flight ends with the service: its continuations are dropped unrun, so one
  // that holds its own task (as callers' continuations do) keeps nothing alive.
  if (std::shared_ptr<FetchTask> task = std::move(in_flight_)) task->Abandon();
}

RemoteConfig& RemoteConfig::Instance() {
  if (!g_instance) g_instance = std::make_unique<RemoteConfig>(RemoteConfigSettings::Load());
  return *g_instance;
}

// A null config makes the next Instance() read the settings file again. References to the replaced
// instance end here.
void RemoteConfig::Reset(std::unique_ptr<RemoteConfig> config) { g_instance = std::move(config); }

void RemoteConfig::Settle(std::shared_ptr<FetchTask> task, TaskState state, std::string error) {
  // Ends on a later dispatch, never inside FetchAsync, so the caller's continuation is in place.
  engine::platform::Dispatcher().Enqueue(
      [task, state, error = std::move(error)]() mutable { task->Finish(state, std::move(error)); });
}

std::shared_ptr<FetchTask> RemoteConfig::FetchAsync(double cache_age_seconds) {
  auto task = std::make_shared<FetchTask>();
  const double now = Now();
  // The second caller gets a task of its own that completes without waiting for the running fetch;
  // the Pending status tells it that the values are still to come.
  if (in_flight_) {
    info_.last_fetch_status = LastFetchStatus::Pending;
    Settle(task, TaskState::Completed, "");
    return task;
  }
  // No request goes out until throttled_end_time has passed, and the recorded failure stays as it
  // is.
  if (info_.last_fetch_status == LastFetchStatus::Failure &&
      info_.last_fetch_failure_reason == FetchFailureReason::Throttled && now < info_.throttled_end_time) {
    Settle(task, TaskState::Faulted, "fetch throttled");
    return task;
  }
  // With a cache age of 3600, values fetched 600 s ago are reused. An age of 0 or less always goes
  // on to a new fetch.
  if (has_fetched_ && cache_age_seconds > 0 && now - info_.fetch_time < cache_age_seconds) {
    info_.last_fetch_status = LastFetchStatus::Success;
    Settle(task, TaskState::Completed, "");
    return task;
  }
  info_.last_fetch_status = LastFetchStatus::Pending;
  // Stored before the request starts, because Answer drops an answer that finds no task here.
  in_flight_ = task;
  if (IsHttp(settings_.source)) {
    engine::platform::WebRequestOptions options;
    const auto limit =
        std::chrono::milliseconds(static_cast<int64_t>(settings_.fetch_timeout_seconds * 1000));
    options.timeout = limit;
    // Connecting gets at most 5 s of the limit: a 30 s limit gives 5 s, a 2 s limit gives 2 s.
    options.connect_timeout = std::min(limit, std::chrono::milliseconds(5000));
    options.max_body_bytes = 1024 * 1024;
    request_ = engine::platform::WebRequests().Get(
        settings_.source, [this](const engine::platform::WebResponse& r) { Answer(r); }, options);
  } else {
    // A file stands for the service's server: it answers as that server would over the network.
    engine::platform::WebResponse r;
    std::string origin;
    // The file is read now and delivered after the latency, so a change made in between is not
    // seen.
    std::optional<std::string> text =
        settings_.source.empty() ? std::nullopt : ReadConfigText(settings_.source, &origin);
    double latency = dice_.Seconds(settings_.fetch_latency);
    // The first case that applies decides: no network, too slow, failed, throttled, and only then
    // the file's content.
    if (engine::platform::InternetReachability() == engine::platform::NetworkReachability::NotReachable) {
      r.network_error = true;
      r.error = "the remote-configuration service cannot be reached: no network";
    } else if (latency > settings_.fetch_timeout_seconds) {
      // A timeout is reported when the limit runs out: with a limit of 10 s and a drawn latency of
      // 25 s, the error comes after 10 s.
      latency = settings_.fetch_timeout_seconds;
      r.network_error = true;
      r.error = "the remote-configuration service did not answer within " +
                std::to_string(static_cast<int>(settings_.fetch_timeout_seconds)) + " s";
    } else if (dice_.Happens(settings_.fetch_failure_rate)) {
      r.network_error = true;
      r.error = "the remote-configuration service could not be reached";
    } else if (dice_.Happens(settings_.throttle_rate)) {
      // No body goes with it, so Answer takes the throttling time from throttle_seconds.
      r.status = 429;
    } else if (text) {
      r.status = 200;
      r.body = *text;
    } else {
      r.network_error = true;
      r.error = settings_.source.empty() ? "no source is configured" : settings_.source + " cannot be read";
    }
    // The weak hold expires with the object, and the destructor also sets the flag to false;
    // `this` is used only when both checks pass.
    std::weak_ptr<bool> alive = alive_;
    AnswerLater(latency, [this, alive, r] {
      if (alive.lock() && *alive.lock()) Answer(r);
    });
  }
  return task;
}

void RemoteConfig::CancelFetch() {
  if (!in_flight_) return;
  request_.Cancel();
  std::shared_ptr<FetchTask> task = std::move(in_flight_);
  // Cleared, and info_ settled, before Finish: it runs the continuations inside this call, and
  // they may read the status or start a new fetch.
  in_flight_.reset();
  info_.last_fetch_status = LastFetchStatus::Failure;
  info_.last_fetch_failure_reason = FetchFailureReason::Error;
  task->Finish(TaskState::Canceled, "cancelled");
}

void RemoteConfig::Answer(const engine::platform::WebResponse& response) {
  std::shared_ptr<FetchTask> task = std::move(in_flight_);
  in_flight_.reset();
  // No fetch is in flight, as after a CancelFetch, so there is no task to settle and the answer is
  // dropped.
  if (!task) return;
  if (response.status == 429) {
    info_.last_fetch_status = LastFetchStatus::Failure;
    info_.last_fetch_failure_reason = FetchFailureReason::Throttled;
    // FetchAsync compares this end with the same clock. At time 1000 with throttle_seconds 60 and
    // no usable retry_after, fetches are refused until 1060.
    info_.throttled_end_time = Now() + RetryAfter(response.body, settings_.throttle_seconds);
    task->Finish(TaskState::Faulted, "fetch throttled");
    return;
  }
  std::string reason = response.error;
  std::map<std::string, ConfigValue> values;
  // An empty reason means no failure so far. A transport error skips the parsing and is passed on
  // as it came.
  if (reason.empty() && !ParseRemoteValues(response.body, &values, &reason)) {
    reason = "the answer is " + reason;
    engine::LogError("remote configuration: the answer from " +
                     engine::platform::LoggableUrl(settings_.source) + " is refused: " + reason);
  }
  // fetched_ is left alone, so values from an earlier successful fetch can still be activated.
  if (!reason.empty()) {
    info_.last_fetch_status = LastFetchStatus::Failure;
    info_.last_fetch_failure_reason = FetchFailureReason::Error;
    task->Finish(TaskState::Faulted, reason);
    return;
  }
  fetched_ = std::move(values);
  has_fetched_ = true;
  info_.last_fetch_status = LastFetchStatus::Success;
  info_.fetch_time = Now();
  // Comes last because continuations run right here and may activate at once; they must find
  // fetched_ and info_ already set.
  task->Finish(TaskState::Completed, "");
}

void RemoteConfig::ActivateAsync(std::function<void(bool)> done) {
  // Activation takes its time: until it ends, reads see the values active before.
  const double latency = dice_.Seconds(settings_.activation_latency);
  if (latency > 0) {
    // Each delayed activation takes a new number, so of several under way only the newest goes
    // through and the older ones end without running done. What gets activated is fetched_ as it
    // stands when the latency ends.
    const uint64_t activation = ++activation_;
    std::weak_ptr<bool> alive = alive_;
    AnswerLater(latency, [this, alive, activation, done = std::move(done)]() mutable {
      if (!alive.lock() || !*alive.lock() || activation != activation_) return;
      Activate(std::move(done));
    });
    return;
  }
  Activate(std::move(done));
}

void RemoteConfig::Activate(std::function<void(bool)> done) {
  bool changed = false;
  if (has_fetched_) {
    // The loop misses keys that are gone from the fetched set; the size catches them. Active {a,
    // b} against fetched {a} differs in size, while {a, c} has the same size but c is not found.
    changed = fetched_.size() != active_.size();
    for (auto& [k, v] : fetched_) {
      auto it = active_.find(k);
      if (it == active_.end() || it->second.text != v.text) changed = true;
    }
    // Copied, not moved: activating again without a new fetch then compares equal sets and reports
    // false.
    active_ = fetched_;
    nlohmann::json j = nlohmann::json::object();
    // Every value is written as a text, so ParseRemoteValues gives back the same texts at the next
    // start.
    for (auto& [k, v] : active_) j[k] = v.text;
    engine::platform::FileError err;
    if (!engine::platform::WriteFileAtomic(ActivePath(), j.dump(2), &err))
      engine::LogError("remote configuration: the active values cannot be kept: " + err.reason);
  }
  // Goes through the dispatcher even without a latency, so done does not run inside ActivateAsync.
  // Before the first fetch it receives false.
  if (done) engine::platform::Dispatcher().Enqueue([done = std::move(done), changed] { done(changed); });
}

}  // namespace services
