// A durable analytics event queue: every event is one JSON line appended (and flushed to disk)
// to a file in the data folder, e.g. "analytics-cloud.jsonl":
//   {"id":"<session>-<seq>","session":"...","seq":3,"time":"2026-12-23T17:00:00Z","name":"...","params":{...}}
// The file stays the record of what is still to be sent (scripts/analytics-events reads it
// back): each start compacts it, leaving out what the collector acknowledged, lines that cannot
// be read and, past the queue's bound, the oldest unsent events. It is read a line at a time.
//
// When a collector address is configured, a background thread uploads the events not yet
// acknowledged in batches (POST {"events":[...]}); the collector answers
// {"acknowledged":["id",...]} and only those ids are marked sent, in "<file>.acked" (one id a
// line, flushed). Anything else (no answer, an error status, a malformed answer) leaves the
// batch pending, retried after a growing pause. Because ids are stable, a batch sent again
// after a lost answer carries the same ids, so the collector can drop the repeat.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace services::analytics {

// Longest event line kept; a longer one is not written, and not read back.
inline constexpr size_t kMaxEventLineBytes = 1 << 20;

struct UploadSettings {
  std::string collector;      // empty: keep events only on disk
  int batch_size = 50;        // events per request, 1..1000
  double retry_seconds = 30;  // first pause after a failed upload; doubles up to 10 minutes
  int timeout_ms = 10000;     // whole request
  // The queue's bound: past either, the oldest unsent events are dropped (logged, counted).
  size_t max_queued_events = 100'000;
  size_t max_queued_bytes = size_t{32} << 20;
};

// Reads the "key" section of "analytics.json": the content folder's copy, with the data
// folder's copy (when present) laid over it. Malformed files are logged and ignored.
UploadSettings LoadUploadSettings(const std::string& key);

class EventQueue {
 public:
  // `path`: the JSON-lines file; it and its ".acked" companion are read now.
  EventQueue(std::string path, UploadSettings settings);
  // Stops the uploader; pending events stay on disk for the next run.
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Appends one event durably. False with `error` when it could not be written; the event is
  // then not queued.
  bool Append(const std::string& name, const nlohmann::ordered_json& params, std::string* error);

  const std::string& path() const { return path_; }
  const std::string& session() const { return session_; }
  // Events written but not yet acknowledged by a collector.
  size_t PendingCount() const;
  // Unsent events dropped in this run because the queue was over its bound.
  size_t DroppedCount() const {
    std::lock_guard lock(mutex_);
    return dropped_;
  }
  // Wakes the uploader now (skips the pause after a failure).
  void RetryNow();
  // Blocks until nothing is pending or `seconds` passed; true when nothing is pending.
  bool WaitUntilDelivered(double seconds) const;

 private:
  struct Pending {
    std::string id;
    std::string line;
  };
  void Load();
  void Keep(Pending event);  // with mutex_ held (or before the uploader starts)
  void UploadLoop();
  // One request for `batch`; the acknowledged ids (empty on failure).
  std::set<std::string> Post(const std::vector<Pending>& batch, std::string* error);
  bool MarkAcked(const std::set<std::string>& ids);

  const std::string path_;
  const UploadSettings settings_;
  std::string session_;
  uint64_t seq_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Pending> pending_;
  size_t kept_on_disk_only_ = 0;  // unsent events while no collector is configured
  size_t pending_bytes_ = 0;
  size_t dropped_ = 0;
  bool over_bound_logged_ = false;
  bool torn_ = false;  // a failed append could not be undone: the file may end mid-line
  bool stopping_ = false;
  bool retry_now_ = false;
  std::thread uploader_;
};

// Small helpers shared by the services.
std::string NewSessionId();
std::string UtcNowText();

}  // namespace services::analytics
