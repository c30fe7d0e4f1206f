// Asynchronous HTTP requests on libcurl. Transfers run on a small pool of worker threads with
// bounded time-outs; each completion is handed to the main thread through a dispatcher.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/dispatcher.h"

namespace engine::platform {

struct WebResponse {
  long status = 0;  // HTTP status code; 0 when no answer came
  std::string body;
  // Empty when an answer came with a status below 400; otherwise why the request failed.
  std::string error;
  bool network_error = false;  // no HTTP answer: refused, timed out, unresolved, unsupported URL
  bool ok() const { return error.empty(); }
};

struct WebRequestOptions {
  // Values of zero or below fall back to the defaults, so no request waits without bound.
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds timeout{15000};  // the whole transfer
  std::vector<std::string> headers;          // "Name: value"
  size_t max_body_bytes = 16 * 1024 * 1024;  // a larger answer fails
};

using WebCallback = std::function<void(const WebResponse&)>;

namespace detail {
struct WebRequestState;
}

// Owns one request's delivery. Destroying or cancelling it guarantees its callback does not
// run afterwards (a transfer in progress is aborted), so a requester that goes away is safe.
class WebRequestHandle {
 public:
  WebRequestHandle() = default;
  explicit WebRequestHandle(std::shared_ptr<detail::WebRequestState> state);
  ~WebRequestHandle();
  WebRequestHandle(WebRequestHandle&& other) noexcept = default;
  WebRequestHandle& operator=(WebRequestHandle&& other) noexcept;
  WebRequestHandle(const WebRequestHandle&) = delete;
  WebRequestHandle& operator=(const WebRequestHandle&) = delete;

  void Cancel();
  // Lets the request finish and deliver without this handle (fire and forget).
  void Detach();
  // True until the callback has run or the request was cancelled.
  bool pending() const;

 private:
  std::shared_ptr<detail::WebRequestState> state_;
};

class WebClient {
 public:
  explicit WebClient(MainThreadDispatcher& dispatcher = Dispatcher(), int worker_count = 4);
  // Aborts transfers in progress and drops queued ones without delivering them.
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  [[nodiscard]] WebRequestHandle Get(const std::string& url, WebCallback done,
                                     const WebRequestOptions& options = {});
  [[nodiscard]] WebRequestHandle Post(const std::string& url, const std::string& body,
                                      const std::string& content_type, WebCallback done,
                                      const WebRequestOptions& options = {});

  // Blocks until every request started so far has ended and its answer is queued for the
  // dispatcher (or it was cancelled), at most `longest`. Headless runs call it once a frame (for
  // WebRequests(), through AdvanceServiceClock), so that an answer comes at the same frame in
  // every run. A request still running after `longest` (a server that hangs) is not waited for
  // again; its answer is queued at the first call after it came.
  void WaitUntilAnswered(std::chrono::milliseconds longest = std::chrono::milliseconds(1000));
  // Whether this client's answers wait for WaitUntilAnswered while the program's clock is
  // followed (service_clock.h). Only the process-wide client does; a client of its own thread
  // (the analytics uploader's) delivers as answers come.
  void AnswerOnProgramClock(bool on) { on_program_clock_ = on; }

 private:
  WebRequestHandle Start(std::shared_ptr<detail::WebRequestState> state);
  void WorkerLoop();

  MainThreadDispatcher& dispatcher_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<detail::WebRequestState>> queue_;
  std::vector<std::shared_ptr<detail::WebRequestState>> running_;
  std::condition_variable answered_;  // queue_ and running_ became empty
  // While the program's clock is followed, answers wait here until WaitUntilAnswered queues
  // them in the order their requests were made, so their order does not depend on the network.
  struct Held {
    uint64_t order;
    std::function<void()> delivery;
  };
  std::vector<Held> held_;
  uint64_t next_order_ = 0;
  std::atomic<bool> on_program_clock_{false};
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
};

// The process-wide client, delivering through Dispatcher().
WebClient& WebRequests();

// `url` as it may be written to a log: scheme, host, port and path, without the user name and
// password before the host, the query and the fragment (where keys and tokens travel), and
// shortened past 200 characters.
std::string LoggableUrl(const std::string& url);

}  // namespace engine::platform
