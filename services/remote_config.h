// The remote-configuration stand-in: fetch with a cache age, a task that completes, faults or is
// cancelled, fetch information, activation and the map of active values. Values come from an
// HTTP address (libcurl, bounded time-outs) or a local file named in "remote_config.json"
// (content/, overridable in the data folder); activated values are kept in the data folder
// ("remote_config_active.json"), so a run whose fetch fails still reads the last run's values.
//
// Everything here runs on the main thread; a fetch's answer comes back through the engine's
// main-thread dispatcher.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/web_request.h"
#include "services/stand_in_timing.h"

namespace services {

struct RemoteConfigSettings {
  std::string source;                 // "http(s)://..." or a file name under content/ or the data folder
  double fetch_timeout_seconds = 10;  // a fetch still unanswered then leaves its task faulted
  double throttle_seconds = 60;       // after a "429" answer without Retry-After
  // How the service answers a file source as it would over the network: only with a network
  // link, after "fetch_latency_seconds", failing now and then ("fetch_failure_rate") or refusing
  // as throttled ("throttle_rate"); activation takes "activation_latency_seconds", and reads
  // meanwhile see the values active before. Latencies are seconds or [min, max]; "seed" 0 is
  // from the clock.
  Latency fetch_latency, activation_latency;
  double fetch_failure_rate = 0, throttle_rate = 0;
  uint32_t seed = 0;
  static RemoteConfigSettings Load();  // "remote_config.json"
};

enum class TaskState { Running, Completed, Faulted, Canceled };

// One fetch, as the caller waits for it.
class FetchTask {
 public:
  TaskState state() const { return state_; }
  bool IsCanceled() const { return state_ == TaskState::Canceled; }
  bool IsFaulted() const { return state_ == TaskState::Faulted; }
  bool IsCompleted() const { return state_ != TaskState::Running; }
  const std::string& error() const { return error_; }
  // Runs `next` on the main thread once the task has ended (at once, queued, when it has).
  void ContinueWithOnMainThread(std::function<void(const FetchTask&)> next);

 private:
  friend class RemoteConfig;
  void Finish(TaskState state, std::string error);
  // Ends the task cancelled without running its continuations (the service is going away).
  void Abandon();
  TaskState state_ = TaskState::Running;
  std::string error_;
  std::vector<std::function<void(const FetchTask&)>> next_;
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
  LastFetchStatus last_fetch_status = LastFetchStatus::Pending;
  FetchFailureReason last_fetch_failure_reason = FetchFailureReason::Invalid;
  double throttled_end_time = 0;  // seconds since the Unix epoch
  double fetch_time = 0;          // of the last successful fetch, seconds since the Unix epoch
};

// One value as the service hands it out: text, read as a boolean, a number or text.
struct ConfigValue {
  std::string text;
  bool BooleanValue() const;
  const std::string& StringValue() const { return text; }
};

class RemoteConfig {
 public:
  explicit RemoteConfig(RemoteConfigSettings settings);
  ~RemoteConfig();
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  static RemoteConfig& Instance();
  static void Reset(std::unique_ptr<RemoteConfig> config);

  // Starts a fetch unless the last successful one is younger than `cache_age_seconds`. While
  // an earlier fetch is still in flight the new task completes at once and the fetch
  // information reads Pending.
  std::shared_ptr<FetchTask> FetchAsync(double cache_age_seconds);
  // Stops the fetch in flight; its task ends cancelled.
  void CancelFetch();
  ConfigInfo Info() const { return info_; }
  // Makes the fetched values the active ones and keeps them; `done(changed)` on the main thread.
  void ActivateAsync(std::function<void(bool changed)> done);
  const std::map<std::string, ConfigValue>& AllValues() const { return active_; }

 private:
  void Answer(const engine::platform::WebResponse& response);
  void Settle(std::shared_ptr<FetchTask> task, TaskState state, std::string error);
  void Fetched(const std::string& body);
  void Activate(std::function<void(bool changed)> done);

  RemoteConfigSettings settings_;
  ConfigInfo info_;
  std::map<std::string, ConfigValue> active_;
  std::map<std::string, ConfigValue> fetched_;
  bool has_fetched_ = false;
  std::shared_ptr<FetchTask> in_flight_;
  engine::platform::WebRequestHandle request_;
  StandInDice dice_;
  uint64_t activation_ = 0;  // the activation whose end counts
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The JSON object of an answer as the service's values (non-text values as their JSON text);
// false with `reason` when the body is not a JSON object.
bool ParseRemoteValues(const std::string& body, std::map<std::string, ConfigValue>* out, std::string* reason);

}  // namespace services
