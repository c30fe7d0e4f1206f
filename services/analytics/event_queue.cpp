// The durable event queue and its uploader thread (see the header for the file formats).
#include "services/analytics/event_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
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

// Appends `text` to `path` and flushes it to disk before returning.
bool AppendDurably(const std::string& path, const std::string& text, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  if (!synced && error) *error = path + ": " + std::strerror(errno);
  ::close(fd);
  return synced;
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
  OverlayFile(s, engine::platform::JoinPath(engine::platform::ContentPath(), "config/analytics.json"), key);
  OverlayFile(s, engine::platform::JoinPath(engine::platform::PersistentDataPath(), "analytics.json"), key);
  // Only plain HTTP(S) addresses go to libcurl: no file://, no other protocol from a data file.
  if (!s.collector.empty() && s.collector.rfind("http://", 0) != 0 && s.collector.rfind("https://", 0) != 0) {
    engine::LogWarning("Analytics collector address is not http(s); uploads are off");
    s.collector.clear();
  }
  return s;
}

std::string NewSessionId() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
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
  Load();
  if (!settings_.collector.empty()) uploader_ = std::thread([this] { UploadLoop(); });
}

EventQueue::~EventQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (uploader_.joinable()) uploader_.join();
}

void EventQueue::Load() {
  std::set<std::string> acked;
  if (auto text = engine::platform::ReadTextFile(path_ + ".acked")) {
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) acked.insert(line);
  }
  auto text = engine::platform::ReadTextFile(path_);
  if (!text) return;
  // A line torn by a crash has no end: close it, so the next event starts a line of its own.
  if (!text->empty() && text->back() != '\n') {
    std::string error;
    if (!AppendDurably(path_, "\n", &error)) engine::LogWarning("Analytics queue: " + error);
  }
  std::istringstream in(*text);
  int skipped = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    json j = engine::platform::ParseJsonText(line);
    // A line torn by a crash mid-write, or edited by hand, is left out of the upload.
    if (j.is_discarded() || !j.is_object() || !j.contains("id") || !j["id"].is_string()) {
      ++skipped;
      continue;
    }
    const std::string id = j["id"];
    if (!acked.count(id)) Keep({id, line});
  }
  if (skipped) engine::LogWarning(path_ + ": " + std::to_string(skipped) + " unreadable event lines skipped");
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
  if (!AppendDurably(path_, line + "\n", error)) return false;
  seq_ = seq;
  Keep({event["id"].get<std::string>(), line});
  changed_.notify_all();
  return true;
}

size_t EventQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size() + kept_on_disk_only_;
}

void EventQueue::Keep(Pending event) {
  // Without a collector nothing uploads: the file alone keeps the event, memory only counts it.
  if (settings_.collector.empty())
    ++kept_on_disk_only_;
  else
    pending_.push_back(std::move(event));
}

void EventQueue::RetryNow() {
  {
    std::lock_guard lock(mutex_);
    retry_now_ = true;
  }
  changed_.notify_all();
}

bool EventQueue::WaitUntilDelivered(double seconds) const {
  std::unique_lock lock(mutex_);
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
                                    [&](const Pending& p) { return acked.count(p.id) > 0; }),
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
