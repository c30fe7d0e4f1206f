// Web requests: a worker pool running libcurl transfers and handing results to the main thread.
#include "engine/platform/web_request.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/service_clock.h"

namespace engine::platform {
namespace detail {

struct WebRequestState {
  std::string method;
  std::string url;
  std::string body;
  std::string content_type;
  WebRequestOptions options;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  uint64_t order = 0;  // when it was made, among its client's requests
  bool late = false;   // outlasted a WaitUntilAnswered: not waited for again (client's mutex)
  // Held while the callback runs and while cancelling, so a cancel from another thread waits
  // for a delivery in progress; recursive so that the callback may cancel its own request.
  std::recursive_mutex delivery;
  WebCallback callback;
  // The worker's transfer set while this request runs on it, so a cancel can wake the worker
  // out of its wait on the network at once (a hanging server then holds nothing up).
  std::mutex running_on_mutex;
  CURLM* running_on = nullptr;
  void Wake() {
    std::lock_guard lock(running_on_mutex);
    if (running_on) curl_multi_wakeup(running_on);
  }
};

}  // namespace detail

namespace {

using detail::WebRequestState;

constexpr std::chrono::milliseconds kDefaultConnectTimeout{5000};
constexpr std::chrono::milliseconds kDefaultTimeout{15000};

// The WebClient constructor calls this before it starts its threads, so no worker uses libcurl
// before the global setup has been tried.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) LogError("libcurl could not be initialised");
  });
}

// What the curl callbacks see of one transfer. It lives on the stack of Perform(), which does not
// return before curl_easy_perform() has finished with it.
struct Transfer {
  WebRequestState* state;
  const std::atomic<bool>* stopping;  // the client is shutting down
  std::string body;
  bool too_large = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before appending, so the body never exceeds the limit: with a limit of 10 and 8 bytes
  // held, a chunk of 3 is refused whole.
  if (t->body.size() + n > t->state->options.max_body_bytes) {
    t->too_large = true;
    return 0;  // makes curl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

// A non-zero result makes curl stop with CURLE_ABORTED_BY_CALLBACK. Curl also calls this while no
// data arrives, so a silent server does not hold up a cancel or a shutdown until the timeout.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->state->cancelled.load() || t->stopping->load() ? 1 : 0;
}

// Zero and negative values take the fallback, because curl reads a total timeout of 0 as no limit.
long Millis(std::chrono::milliseconds value, std::chrono::milliseconds fallback) {
  return static_cast<long>((value.count() > 0 ? value : fallback).count());
}

// Runs the transfer on the worker's own multi handle, waiting on the network in slices that a
// cancel or the client's end cuts short (curl_multi_wakeup), so neither waits for the server.
CURLcode RunTransfer(CURLM* multi, CURL* curl, WebRequestState& state, const std::atomic<bool>* stopping) {
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  {
    std::lock_guard lock(state.running_on_mutex);
    state.running_on = multi;
  }
  CURLcode code = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
      break;
    }
    if (state.cancelled.load() || stopping->load()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  {
    std::lock_guard lock(state.running_on_mutex);
    state.running_on = nullptr;
  }
  curl_multi_remove_handle(multi, curl);
  return code;
}

WebResponse Perform(CURLM* multi, CURL* curl, WebRequestState& state, const std::atomic<bool>* stopping) {
  WebResponse response;
  Transfer transfer{&state, stopping, {}, false};
  char error_text[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  for (const std::string& h : state.options.headers) headers = curl_slist_append(headers, h.c_str());
  if (!state.content_type.empty()) {
    headers = curl_slist_append(headers, ("Content-Type: " + state.content_type).c_str());
  }

  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, state.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A transfer stopped while the name is still being looked up does not wait for the lookup:
  // with a name server that does not answer, the program's exit otherwise stalled for 5 s.
  curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   Millis(state.options.connect_timeout, kDefaultConnectTimeout));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Millis(state.options.timeout, kDefaultTimeout));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  const std::string agent = Application().product_name + "/" + Application().version;
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  if (state.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, state.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state.body.size()));
  }

  const CURLcode code = RunTransfer(multi, curl, state, stopping);
  curl_slist_free_all(headers);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(transfer.body);
  if (code != CURLE_OK) {
    response.network_error = true;
    response.status = 0;
    response.body.clear();
    if (transfer.too_large) {
      response.error = "response larger than " + std::to_string(state.options.max_body_bytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      response.error = "cancelled";
    } else {
      response.error = error_text[0] ? error_text : curl_easy_strerror(code);
    }
  } else if (response.status >= 400) {
    response.error = "HTTP error " + std::to_string(response.status);
  }
  return response;
}

// Cancel() sets its flag before it takes this lock. So either the flag is seen here and the
// callback is skipped, or Cancel() from another thread waits until the callback has returned.
void Deliver(const std::shared_ptr<WebRequestState>& state, const WebResponse& response) {
  std::lock_guard lock(state->delivery);
  if (state->cancelled.load() || state->done.load()) return;
  state->done = true;
  // Moved out first: the callback may cancel (and so clear) its own request while it runs.
  WebCallback callback = std::move(state->callback);
  state->callback = nullptr;
  callback(response);
}

}  // namespace

WebRequestHandle::WebRequestHandle(std::shared_ptr<detail::WebRequestState> state)
    : state_(std::move(state)) {}

// Dropping a handle cancels its request; call Detach() first to let it go on alone.
WebRequestHandle::~WebRequestHandle() { Cancel(); }

WebRequestHandle& WebRequestHandle::operator=(WebRequestHandle&& other) noexcept {
  if (this != &other) {
    Cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void WebRequestHandle::Cancel() {
  if (!state_) return;
  state_->cancelled = true;
  state_->Wake();
  {
    std::lock_guard lock(state_->delivery);
    state_->callback = nullptr;  // releases what the callback captured, now
  }
  state_.reset();
}

// The queue, worker or dispatcher still owns the state, so the callback runs as usual.
void WebRequestHandle::Detach() { state_.reset(); }

bool WebRequestHandle::pending() const { return state_ && !state_->done.load() && !state_->cancelled.load(); }

WebClient::WebClient(MainThreadDispatcher& dispatcher, int worker_count) : dispatcher_(dispatcher) {
  InitCurlOnce();
  // At least one worker is started, so a count of 0 does not leave requests waiting forever.
  for (int i = 0; i < std::max(1, worker_count); ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

WebClient::~WebClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& state : queue_) state->cancelled = true;
    for (auto& state : running_) {
      state->cancelled = true;
      state->Wake();
    }
    queue_.clear();
  }
  wake_.notify_all();
  answered_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

WebRequestHandle WebClient::Get(const std::string& url, WebCallback done, const WebRequestOptions& options) {
  auto state = std::make_shared<WebRequestState>();
  state->method = "GET";
  state->url = url;
  state->options = options;
  state->callback = std::move(done);
  return Start(std::move(state));
}

WebRequestHandle WebClient::Post(const std::string& url, const std::string& body,
                                 const std::string& content_type, WebCallback done,
                                 const WebRequestOptions& options) {
  auto state = std::make_shared<WebRequestState>();
  state->method = "POST";
  state->url = url;
  state->body = body;
  state->content_type = content_type;
  state->options = options;
  state->callback = std::move(done);
  return Start(std::move(state));
}

void WebClient::WaitUntilAnswered(std::chrono::milliseconds longest) {
  std::vector<Held> held;
  {
    std::unique_lock lock(mutex_);
    auto all_late = [this] {
      for (const auto& s : queue_)
        if (!s->late && !s->cancelled.load()) return false;
      for (const auto& s : running_)
        if (!s->late) return false;
      return true;
    };
    if (!answered_.wait_for(lock, longest, [&] { return stopping_ || all_late(); })) {
      // A server that does not answer in time holds up this wait once, not every frame.
      for (auto& s : queue_) s->late = true;
      for (auto& s : running_) s->late = true;
    }
    held.swap(held_);
  }
  std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.order < b.order; });
  for (Held& h : held) dispatcher_.Enqueue(std::move(h.delivery));
}

WebRequestHandle WebClient::Start(std::shared_ptr<WebRequestState> state) {
  {
    std::lock_guard lock(mutex_);
    state->order = next_order_++;
    queue_.push_back(state);
  }
  wake_.notify_one();
  return WebRequestHandle(std::move(state));
}

void WebClient::WorkerLoop() {
  CURL* curl = curl_easy_init();
  CURLM* multi = curl_multi_init();
  for (;;) {
    std::shared_ptr<WebRequestState> state;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      state = std::move(queue_.front());
      queue_.pop_front();
      if (state->cancelled.load()) {
        answered_.notify_all();
        continue;
      }
      running_.push_back(state);
    }
    WebResponse response;
    if (curl && multi) {
      response = Perform(multi, curl, *state, &stopping_);
    } else {
      response.network_error = true;
      response.error = "libcurl could not start a transfer";
    }
    const bool hold = on_program_clock_.load() && FollowsProgramClock();
    std::function<void()> delivery = [state, response = std::move(response)] { Deliver(state, response); };
    if (!state->cancelled.load() && !hold) dispatcher_.Enqueue(std::move(delivery));
    {
      std::lock_guard lock(mutex_);
      if (!state->cancelled.load() && hold) held_.push_back({state->order, std::move(delivery)});
      running_.erase(std::find(running_.begin(), running_.end(), state));
      answered_.notify_all();
    }
  }
  if (multi) curl_multi_cleanup(multi);
  if (curl) curl_easy_cleanup(curl);
}

std::string LoggableUrl(const std::string& url) {
  std::string shown = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = shown.find("://");
  const size_t host = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t path = std::min(shown.find('/', host), shown.size());
  const size_t at = shown.rfind('@', path == 0 ? 0 : path - 1);
  if (at != std::string::npos && at >= host && at < path) shown.erase(host, at + 1 - host);
  constexpr size_t kMax = 200;
  if (shown.size() > kMax) shown = shown.substr(0, kMax) + "...";
  return shown;
}

WebClient& WebRequests() {
  // Dispatcher() is made first so it outlives the client at exit.
  static WebClient& client = []() -> WebClient& {
    static WebClient c(Dispatcher());
    c.AnswerOnProgramClock(true);
    return c;
  }();
  return client;
}

}  // namespace engine::platform
