// A small analytics collector on 127.0.0.1 for the upload tests: it serves a listening socket
// it is given, reads each POST {"events":[...]}, records the batch and answers
// {"acknowledged":[ids]} - or, for the first `fail_first` requests, a 500. Like a real
// collector it counts an event once: a repeat of an id it has (a batch sent again after its
// answer was lost) is acknowledged again but not counted.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace services::testing {

// Reads one HTTP request's body from `client` (headers, then Content-Length bytes); false on
// a broken or slow connection.
inline bool ReadBody(int client, std::string* body) {
  std::string data;
  char buffer[4096];
  size_t header_end = std::string::npos, length = 0;
  for (;;) {
    if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      std::string headers = data.substr(0, header_end);
      for (char& c : headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const size_t cl = headers.find("content-length:");
      if (cl != std::string::npos) length = std::strtoul(headers.c_str() + cl + 15, nullptr, 10);
    }
    if (header_end != std::string::npos && data.size() >= header_end + 4 + length) break;
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, 3000) <= 0) return false;
    const ssize_t n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
  }
  *body = data.substr(header_end + 4, length);
  return true;
}

class Collector {
 public:
  Collector(int listen_fd, int fail_first = 0) : fd_(listen_fd), fail_left_(fail_first) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~Collector() {
    stop_ = true;
    thread_.join();
  }
  // Every batch answered with an acknowledgement, as lists of ids.
  std::vector<std::vector<std::string>> acknowledged() const {
    std::lock_guard lock(mutex_);
    return acked_;
  }
  int requests() const { return requests_; }
  // Events counted: each id once, however often it came.
  size_t counted() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }
  std::set<std::string> counted_ids() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Events that came again after they were counted.
  size_t repeats() const {
    std::lock_guard lock(mutex_);
    return repeats_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string body, answer;
      if (ReadBody(client, &body)) {
        ++requests_;
        if (fail_left_ > 0) {
          --fail_left_;
          answer = Answer(500, "{}");
        } else {
          std::vector<std::string> ids;
          auto j = nlohmann::json::parse(body, nullptr, false);
          if (!j.is_discarded())
            for (auto& e : j["events"]) ids.push_back(e["id"]);
          {
            std::lock_guard lock(mutex_);
            acked_.push_back(ids);
            for (const std::string& id : ids)
              if (!seen_.insert(id).second) ++repeats_;
          }
          answer = Answer(200, nlohmann::json({{"acknowledged", ids}}).dump());
        }
        send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
      close(client);
    }
  }
  static std::string Answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

  int fd_;
  std::atomic<int> fail_left_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> acked_;
  std::set<std::string> seen_;
  size_t repeats_ = 0;
  std::thread thread_;
};

}  // namespace services::testing
