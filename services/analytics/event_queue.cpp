// The durable event queue and its uploader thread (see the header for the file formats).
#include "services/analytics/event_queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "engine/platform/json_text.h"
#include "engine/platform/web_request.h"

namespace services::analytics {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Appends `text` to `path` and flushes it to disk before returning. A failure part-way (a full
// disk, a file size limit) cuts the file back to where it was, so it still ends in a whole line
// and the next append starts one of its own; `torn` is set when even that could not be done.
bool AppendDurably(const std::string& path, const std::string& text, std::string* error,
                   bool* torn = nullptr) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  auto fail = [&](int code) {
    if (error) *error = path + ": " + std::strerror(code);
    // Written or not, an event reported as lost must not reach the next load.
    const bool restored = sized && ::ftruncate(fd, before.st_size) == 0 && ::fsync(fd) == 0;
    if (torn) *torn = !restored;
    ::close(fd);
    return false;
  };
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  ::close(fd);
  return true;
}

// The id of a line as the queue writes it ({"id":"<id>",...), or empty for any other line.
std::string LeadingId(std::string_view line) {
  constexpr std::string_view kStart = "{\"id\":\"";
  if (line.substr(0, kStart.size()) != kStart) return {};
  const size_t end = line.find('"', kStart.size());
  if (end == std::string_view::npos) return {};
  const std::string_view id = line.substr(kStart.size(), end - kStart.size());
  if (id.empty() || id.find('\\') != std::string_view::npos) return {};
  return std::string(id);
}

// Reads `path` a block at a time, handing each line (without its newline) to `line`; a line
// longer than `max_line` is handed as one empty-marked overlong line instead of being held.
// Returns false when the file is not there or not a regular file. `ends_whole` tells whether
// the last byte was a newline (or the file is empty).
bool ForEachLine(const std::string& path, size_t max_line,
                 const std::function<void(std::string_view, bool)>& line, bool* ends_whole) {
  if (engine::platform::GetPathState(path) != engine::platform::PathState::RegularFile) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  std::string current;
  bool overlong = false;
  char last = '\n';
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    last = block[n - 1];
    std::string_view rest(block, static_cast<size_t>(n));
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string_view piece = rest.substr(0, end);
      if (!overlong) {
        if (current.size() + piece.size() > max_line) {
          overlong = true;
          current.clear();
          current.shrink_to_fit();
        } else {
          current.append(piece);
        }
      }
      if (end == std::string_view::npos) break;
      line(current, overlong);
      current.clear();
      overlong = false;
      rest.remove_prefix(end + 1);
    }
  }
  ::close(fd);
  if (!current.empty() || overlong) line(current, overlong);
  if (ends_whole) *ends_whole = last == '\n';
  return true;
}

void Overlay(UploadSettings& s, const json& section, const std::string& where) {
  if (!section.is_object()) return;
  if (auto it = section.find("collector"); it != section.end() && it->is_string()) s.collector = *it;
  std::string error;
  auto check = [&](bool ok) {
    if (!ok) engine::LogWarning(where + "." + error + "; the default is kept");
    error.clear();
  };
  check(engine::platform::ReadJsonNumber(section, "batch_size", s.batch_size, 1, 1000, &error));
  check(engine::platform::ReadJsonNumber(section, "retry_seconds", s.retry_seconds, 0.01, 600.0, &error));
  check(engine::platform::ReadJsonNumber(section, "timeout_ms", s.timeout_ms, 100, 120000, &error));
}

void OverlayFile(UploadSettings& s, const std::string& path, const std::string& key) {
  if (!engine::platform::FileExists(path)) return;
  auto text = engine::platform::ReadTextFile(path);
  if (!text) return;
  std::string error;
  json j = engine::platform::ParseJsonText(*text, &error);
  if (j.is_discarded() || !j.is_object()) {
    engine::LogWarning("Analytics settings " + path + " are not a JSON object" +
                       (j.is_discarded() ? " (" + error + ")" : "") + "; ignored");
    return;
  }
  if (auto it = j.find(key); it != j.end()) Overlay(s, *it, path + ": \"" + key + "\"");
}

}  // namespace

UploadSettings LoadUploadSettings(const std::string& key) {
  UploadSettings s;
  // The order gives the data folder the last word, member by member: if the content file sets
  // batch_size and the data folder's file sets only retry_seconds, both settings hold.
  OverlayFile(s, engine::platform::JoinPath(engine::platform::ContentPath(), "config/analytics.json"), key);
  OverlayFile(s, engine::platform::JoinPath(engine::platform::PersistentDataPath(), "analytics.json"), key);
  // Only plain HTTP(S) addresses go to libcurl: no file://, no other protocol from a data file.
  if (!s.collector.empty() && s.collector.rfind("http://", 0) != 0 && s.collector.rfind("https://", 0) != 0) {
    engine::LogWarning("Analytics collector address is not http(s); uploads are off");
    // An empty collector is the off switch: the constructor then starts no uploader thread and
    // Keep() only counts events.
    s.collector.clear();
  }
  return s;
}

std::string NewSessionId() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Sixteen zero-padded hex digits plus the terminating null.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
  return buf;
}

std::string UtcNowText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

EventQueue::EventQueue(std::string path, UploadSettings settings)
    : path_(std::move(path)), settings_(std::move(settings)), session_(NewSessionId()) {
  // Load() fills the pending list without taking the mutex, so it has to finish before the
  // uploader thread starts.
  Load();
  if (!settings_.collector.empty()) uploader_ = std::thread([this] { UploadLoop(); });
}

EventQueue::~EventQueue() {
  {
    // Setting the flag under the mutex keeps the uploader from missing it between testing its wait
    // condition and going to sleep. An upload in progress sees it in Post()'s polling loop, so the
    // join does not have to sit out the request timeout.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (uploader_.joinable()) uploader_.join();
}

void EventQueue::Load() {
  // Leftovers of a compaction cut off by a kill; the queue file itself is always whole.
  engine::platform::RemoveStrayTemporaryFiles(path_);
  std::set<std::string> acked;
  ForEachLine(
      path_ + ".acked", 256,
      [&](std::string_view line, bool overlong) {
        if (!overlong && !line.empty()) acked.insert(std::string(line));
      },
      nullptr);
  // Read a line at a time, keeping only the newest events not yet acknowledged, at most the
  // queue's bound: a file of any size is read in one pass without being held whole.
  std::deque<Pending> kept;
  size_t kept_bytes = 0, skipped = 0, delivered = 0, dropped = 0;
  bool ends_whole = true;
  const bool exists = ForEachLine(
      path_, kMaxEventLineBytes,
      [&](std::string_view line, bool overlong) {
        if (line.empty() && !overlong) return;
        std::string id;
        // The queue's own lines begin with their id: found without parsing, so delivered and
        // dropped events cost no parse. Kept lines are checked whole below.
        if (!overlong) id = LeadingId(line);
        if (id.empty()) {
          json j = overlong ? json(json::value_t::discarded) : engine::platform::ParseJsonText(line);
          // A line torn by a crash mid-write, or edited by hand, is left out of the upload.
          if (j.is_discarded() || !j.is_object() || !j.contains("id") || !j["id"].is_string() ||
              j["id"].get<std::string>().empty()) {
            ++skipped;
            return;
          }
          id = j["id"];
        }
        if (acked.count(id)) {
          ++delivered;
          return;
        }
        kept_bytes += line.size() + 1;
        kept.push_back({std::move(id), std::string(line)});
        while (kept.size() > settings_.max_queued_events || kept_bytes > settings_.max_queued_bytes) {
          kept_bytes -= kept.front().line.size() + 1;
          kept.pop_front();
          ++dropped;
        }
      },
      &ends_whole);
  if (!exists) return;
  std::erase_if(kept, [&](const Pending& p) {
    const json j = engine::platform::ParseJsonText(p.line);
    if (j.is_object() && j.contains("id") && j["id"].is_string() && j["id"].get<std::string>() == p.id)
      return false;
    ++skipped;
    kept_bytes -= p.line.size() + 1;
    return true;
  });
  if (skipped) engine::LogWarning(path_ + ": " + std::to_string(skipped) + " unreadable event lines skipped");
  if (dropped)
    engine::LogWarning(path_ + ": the queue is over its bound of " +
                       std::to_string(settings_.max_queued_events) + " events; the oldest " +
                       std::to_string(dropped) + " unsent events are dropped");
  dropped_ += dropped;
  // Compaction: what was delivered, dropped or unreadable leaves the file, which then holds
  // exactly the queue. A torn last line is closed either way, so the next event starts its own.
  if (delivered || dropped || skipped || !ends_whole) {
    std::string text;
    text.reserve(kept_bytes);
    for (const Pending& p : kept) text += p.line + "\n";
    engine::platform::FileError error;
    if (engine::platform::WriteFileAtomic(path_, text, &error)) {
      // Only after the queue is written: a kill between the two leaves ids of events no longer queued.
      engine::platform::DeleteFile(path_ + ".acked");
    } else {
      engine::LogWarning("Analytics queue " + path_ + " not compacted: " + error.reason);
      std::string append_error;
      if (!ends_whole && !AppendDurably(path_, "\n", &append_error))
        engine::LogWarning("Analytics queue: " + append_error);
    }
  }
  for (Pending& p : kept) Keep(std::move(p));
}

bool EventQueue::Append(const std::string& name, const ordered_json& params, std::string* error) {
  std::lock_guard lock(mutex_);
  ordered_json event;
  const uint64_t seq = seq_ + 1;
  event["id"] = session_ + "-" + std::to_string(seq);
  event["session"] = session_;
  event["seq"] = seq;
  event["time"] = UtcNowText();
  event["name"] = name;
  event["params"] = params.is_object() ? params : ordered_json::object();
  // Texts that are not valid UTF-8 are kept with replacement characters rather than lost.
  const std::string line = event.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  if (line.size() > kMaxEventLineBytes) {
    if (error) *error = "the event is larger than " + std::to_string(kMaxEventLineBytes) + " bytes";
    return false;
  }
  // After a failed append that could not be undone the file may end in part of a line.
  const std::string text = (torn_ ? "\n" : "") + line + "\n";
  bool torn = false;
  if (!AppendDurably(path_, text, error, &torn)) {
    torn_ = torn_ || torn;
    return false;
  }
  torn_ = false;
  seq_ = seq;
  Keep({event["id"].get<std::string>(), line});
  changed_.notify_all();
  return true;
}

size_t EventQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  // Keep() feeds just one of the two, depending on whether a collector is set, so no event is
  // counted twice.
  return pending_.size() + kept_on_disk_only_;
}

void EventQueue::Keep(Pending event) {
  // Without a collector nothing uploads: the file alone keeps the event, memory only counts it.
  if (settings_.collector.empty()) {
    ++kept_on_disk_only_;
    return;
  }
  pending_bytes_ += event.line.size() + 1;
  pending_.push_back(std::move(event));
  // Bounded: the oldest unsent events go first (the file keeps them until the next start's
  // compaction drops them too).
  size_t dropped = 0;
  while (pending_.size() > settings_.max_queued_events || pending_bytes_ > settings_.max_queued_bytes) {
    pending_bytes_ -= pending_.front().line.size() + 1;
    pending_.pop_front();
    ++dropped;
  }
  if (dropped && !over_bound_logged_) {
    over_bound_logged_ = true;
    engine::LogWarning("Analytics queue " + path_ + " is full (" +
                       std::to_string(settings_.max_queued_events) +
                       " events): the oldest unsent events are dropped");
  }
  dropped_ += dropped;
}

void EventQueue::RetryNow() {
  {
    std::lock_guard lock(mutex_);
    // The flag stays set until UploadLoop() next wakes, so a call made during an upload is not
    // lost and cuts short the pause that follows a failure.
    retry_now_ = true;
  }
  changed_.notify_all();
}

bool EventQueue::WaitUntilDelivered(double seconds) const {
  std::unique_lock lock(mutex_);
  // Events in a running upload are still pending and count as undelivered. Without a collector, a
  // single stored event makes this wait the full time and return false.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [this] { return pending_.empty() && kept_on_disk_only_ == 0; });
}

bool EventQueue::MarkAcked(const std::set<std::string>& ids) {
  std::string text;
  for (const auto& id : ids) text += id + "\n";
  std::string error;
  if (!AppendDurably(path_ + ".acked", text, &error)) {
    // Not remembered on disk: the next run sends these again, with the same ids.
    engine::LogWarning("Analytics: could not record delivered events: " + error);
    return false;
  }
  return true;
}

std::set<std::string> EventQueue::Post(const std::vector<Pending>& batch, std::string* error) {
  std::string body = "{\"events\":[";
  for (size_t i = 0; i < batch.size(); ++i) body += (i ? "," : "") + batch[i].line;
  body += "]}";

  engine::platform::MainThreadDispatcher own;  // completions come back to this thread
  engine::platform::WebClient client(own, 1);
  engine::platform::WebRequestOptions options;
  options.timeout = std::chrono::milliseconds(settings_.timeout_ms);
  options.connect_timeout = std::chrono::milliseconds(std::min(settings_.timeout_ms, 5000));
  options.max_body_bytes = 4 * 1024 * 1024;
  std::atomic<bool> done{false};
  engine::platform::WebResponse response;
  auto handle = client.Post(
      settings_.collector, body, "application/json",
      [&](const engine::platform::WebResponse& r) {
        response = r;
        done = true;
      },
      options);
  while (!done) {
    own.RunPending();
    if (done) break;
    {
      std::unique_lock lock(mutex_);
      if (stopping_) {
        handle.Cancel();
        *error = "stopped";
        return {};
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!response.ok()) {
    *error = response.error;
    return {};
  }
  json answer = engine::platform::ParseJsonText(response.body);
  if (answer.is_discarded() || !answer.is_object() || !answer.contains("acknowledged") ||
      !answer["acknowledged"].is_array()) {
    *error = "collector answer has no \"acknowledged\" list";
    return {};
  }
  std::set<std::string> sent;
  for (const auto& b : batch) sent.insert(b.id);
  std::set<std::string> acked;
  for (const auto& id : answer["acknowledged"])
    if (id.is_string() && sent.count(id.get<std::string>())) acked.insert(id.get<std::string>());
  if (acked.empty()) *error = "collector acknowledged none of the batch";
  return acked;
}

void EventQueue::UploadLoop() {
  double pause = settings_.retry_seconds;
  bool failed = false;
  for (;;) {
    std::vector<Pending> batch;
    {
      std::unique_lock lock(mutex_);
      auto ready = [this] { return stopping_ || retry_now_ || !pending_.empty(); };
      if (failed) {
        changed_.wait_for(lock, std::chrono::duration<double>(pause),
                          [this] { return stopping_ || retry_now_; });
      } else {
        changed_.wait(lock, ready);
      }
      if (stopping_) return;
      retry_now_ = false;
      if (pending_.empty()) {
        failed = false;
        continue;
      }
      const size_t n = std::min(pending_.size(), static_cast<size_t>(settings_.batch_size));
      batch.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::string error;
    const std::set<std::string> acked = Post(batch, &error);
    if (!acked.empty()) {
      MarkAcked(acked);
      std::lock_guard lock(mutex_);
      pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) {
                                      if (!acked.count(p.id)) return false;
                                      pending_bytes_ -= p.line.size() + 1;
                                      return true;
                                    }),
                     pending_.end());
      changed_.notify_all();
    }
    if (acked.size() == batch.size()) {
      failed = false;
      pause = settings_.retry_seconds;
    } else {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      if (!failed)
        engine::LogWarning("Analytics upload to the collector failed (will retry): " + error);
      else
        pause = std::min(pause * 2, 600.0);
      failed = true;
    }
  }
}

}  // namespace services::analytics
