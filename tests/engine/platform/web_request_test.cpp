// Tests of web requests against a real HTTP server on the loopback address.
#include "engine/platform/web_request.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/engine/platform/http_test_server.h"

namespace engine::platform {
namespace {

using testing::HttpRequest;
using testing::HttpTestServer;

// Fixture that gives a test a main-thread queue and a client built on it. A request's completion
// is queued on the dispatcher and its callback runs when the test calls RunPending, so the
// callbacks can write to the test's local variables without a lock. A test must therefore keep
// pumping after it sends a request, and the locals its callback captures must outlive the delivery
// or the handle.
class WebRequestTest : public ::testing::Test {
 protected:
  // Runs the main-thread queue until `done` holds. The bound only keeps a broken build from
  // hanging the suite; every request here has a much shorter time-out of its own.
  template <typename Pred>
  bool PumpUntil(Pred done) {
    // The steady clock keeps a change of the system time from cutting the wait short or stretching
    // it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the deadline, so a completion delivered by the last
    // RunPending still counts.
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      dispatcher_.RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Sends a GET and waits for its completion.
  WebResponse Fetch(const std::string& url, const WebRequestOptions& options = {}) {
    // Declared before the handle and so destroyed after it: if the wait fails, the handle is
    // dropped while the variable the callback writes to still exists.
    std::optional<WebResponse> result;
    WebRequestHandle handle = client_.Get(
        url, [&](const WebResponse& r) { result = r; }, options);
    // EXPECT and not ASSERT, because gtest's fatal assertions can be used only in functions that
    // return void.
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); })) << url;
    EXPECT_FALSE(handle.pending());
    // After a failed wait the caller gets a default response to check, instead of the read of an
    // empty optional.
    return result.value_or(WebResponse{});
  }

  // Limits for requests that should end quickly. The 3 s total stays far below the 30 s bound of
  // PumpUntil, so a stuck request ends by its own time-out first.
  static WebRequestOptions Short() {
    WebRequestOptions options;
    options.connect_timeout = std::chrono::milliseconds(2000);
    options.timeout = std::chrono::milliseconds(3000);
    return options;
  }

  // Must stay above client_: the client is constructed with it, and reverse destruction order
  // takes the client down first.
  MainThreadDispatcher dispatcher_;
  WebClient client_{dispatcher_, 2};
};

TEST_F(WebRequestTest, GetDeliversStatusAndBodyOnTheMainThread) {
  HttpTestServer server(
      [](const HttpRequest& r) { return HttpTestServer::Answer(200, "OK", "pong " + r.path); });
  ASSERT_TRUE(server.running());
  std::optional<WebResponse> result;
  // A default id stands for no thread, so the comparison below cannot pass unless the callback has
  // set it.
  std::thread::id delivered_on;
  WebRequestHandle handle = client_.Get(server.url("/ping?x=1"), [&](const WebResponse& r) {
    result = r;
    delivered_on = std::this_thread::get_id();
  });
  // Nobody has pumped the queue yet, so the request counts as pending however fast the server
  // answers.
  EXPECT_TRUE(handle.pending());
  // Fatal on failure, because the checks below dereference the result.
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
  EXPECT_EQ(delivered_on, std::this_thread::get_id());
  EXPECT_EQ(result->status, 200);
  // The query string is part of the path the server sees, so "/ping?x=1" comes back whole.
  EXPECT_EQ(result->body, "pong /ping?x=1");
  EXPECT_TRUE(result->ok());
  EXPECT_FALSE(result->network_error);
  EXPECT_FALSE(handle.pending());
  // Guards the index below, and shows that one Get reached the server exactly once.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(WebRequestTest, PostSendsBodyContentTypeAndHeaders) {
  // The server echoes the body, so one comparison on the response covers both directions of the
  // transfer.
  HttpTestServer server([](const HttpRequest& r) { return HttpTestServer::Answer(201, "Created", r.body); });
  const std::string body = "{\"event\":\"level_start\",\"n\":1}";
  std::optional<WebResponse> result;
  WebRequestOptions options;
  // An extra header is given as a complete "Name: value" line.
  options.headers = {"X-Game-Key: abc"};
  WebRequestHandle handle = client_.Post(
      server.url("/events"), body, "application/json", [&](const WebResponse& r) { result = r; }, options);
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->status, 201);
  EXPECT_EQ(result->body, body);
  ASSERT_EQ(server.requests().size(), 1u);
  const HttpRequest seen = server.requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/events");
  EXPECT_EQ(seen.body, body);
  // The headers are searched as one text, so spelling, case and the space after the colon all have
  // to match.
  EXPECT_NE(seen.headers.find("Content-Type: application/json"), std::string::npos);
  EXPECT_NE(seen.headers.find("X-Game-Key: abc"), std::string::npos);
}

// An answer with an error status is not ok(), yet it is no network error either: status and body
// are still delivered. Status 404 gives the error text "HTTP error 404", without the reason
// phrase.
TEST_F(WebRequestTest, HttpErrorStatusesAreFailuresWithTheirBody) {
  struct Case {
    int status;
    const char* reason;
  } cases[] = {{404, "Not Found"}, {500, "Internal Server Error"}, {503, "Service Unavailable"}};
  for (const Case& c : cases) {
    // The handler captures the loop's case by reference, which holds because the server is
    // destroyed at the end of the same iteration.
    HttpTestServer server(
        [&](const HttpRequest&) { return HttpTestServer::Answer(c.status, c.reason, "oops"); });
    const WebResponse r = Fetch(server.url("/missing"), Short());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, "oops");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "HTTP error " + std::to_string(c.status));
    EXPECT_FALSE(r.network_error);
  }
}

TEST_F(WebRequestTest, ServerThatNeverAnswersTimesOut) {
  // The kernel accepts connections into the backlog, but nobody ever reads or answers.
  int port = 0;
  const int silent = testing::ListenOnLoopback(&port);
  ASSERT_GE(silent, 0);
  WebRequestOptions options;
  // Connecting succeeds here, so it is this limit on the whole request that has to end it.
  options.timeout = std::chrono::milliseconds(300);
  const WebResponse r = Fetch("http://127.0.0.1:" + std::to_string(port) + "/", options);
  // Closed ahead of the checks, so the descriptor is released whatever they find.
  close(silent);
  EXPECT_TRUE(r.network_error);
  // No status line ever arrived, which is reported as status 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(WebRequestTest, UnreachableOrUnsupportedAddressesAreNetworkErrors) {
  int port = 0;
  close(testing::ListenOnLoopback(&port));  // a port nobody listens on now
  struct Case {
    std::string url;
    // Text that must occur somewhere in the error message.
    std::string fragment;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(port) + "/", "connect"},
      {"file:///etc/hostname", "file"},  // local files are not web requests
      {"not a url", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const WebResponse r = Fetch(c.url, Short());
    EXPECT_TRUE(r.network_error);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
  }
}

TEST_F(WebRequestTest, AnswerLargerThanTheLimitFails) {
  HttpTestServer server(
      [](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", std::string(5000, 'x')); });
  WebRequestOptions options = Short();
  // The answer has 5000 bytes against a limit of 1000. The request then fails as a network error
  // although the server said 200, and the body is left empty instead of being cut to the first
  // 1000 bytes.
  options.max_body_bytes = 1000;
  const WebResponse r = Fetch(server.url("/big"), options);
  EXPECT_TRUE(r.network_error);
  EXPECT_TRUE(r.body.empty());
  EXPECT_NE(r.error.find("larger than 1000"), std::string::npos) << r.error;
}

TEST_F(WebRequestTest, DroppingTheHandleAfterTheAnswerArrivedStopsDelivery) {
  HttpTestServer server([](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", "late"); });
  bool called = false;
  // Held in an optional so that the test can destroy the handle at a chosen moment.
  std::optional<WebRequestHandle> handle =
      client_.Get(server.url("/"), [&](const WebResponse&) { called = true; });
  // Wait until the completion sits in the main-thread queue, then let the requester go.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Watches the queue without running it. PumpUntil would not do here, since it would deliver the
  // completion.
  while (dispatcher_.PendingCount() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Also catches the case where the loop above ran into its deadline with nothing queued.
  ASSERT_EQ(dispatcher_.PendingCount(), 1u);
  handle.reset();
  dispatcher_.RunPending();
  EXPECT_FALSE(called);
}

// Takes the next connection waiting on a silent listener and keeps it open without answering,
// so the client's transfer is known to be in progress. -1 when none came.
int AcceptSilently(int listener) {
  pollfd p{listener, POLLIN, 0};
  // poll returns 0 on time-out and a negative value on error; both become -1. The wait lasts at
  // most 30 s.
  if (poll(&p, 1, 30000) <= 0) return -1;
  // The caller owns the returned descriptor and has to close it.
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

TEST_F(WebRequestTest, CancelAbortsATransferInProgressAndFreesItsWorker) {
  int port = 0;
  const int silent = testing::ListenOnLoopback(&port);
  ASSERT_GE(silent, 0);
  // With a single worker, the second request can run only once the cancelled one has released it.
  WebClient client(dispatcher_, 1);
  WebRequestOptions options;
  options.timeout = std::chrono::milliseconds(60000);  // only the cancel can end it within the pump's bound
  bool called = false;
  WebRequestHandle handle = client.Get(
      "http://127.0.0.1:" + std::to_string(port) + "/", [&](const WebResponse&) { called = true; }, options);
  // Waits until the transfer has really started; a cancel before that would test a queued request
  // instead.
  const int held = AcceptSilently(silent);
  ASSERT_GE(held, 0);
  handle.Cancel();
  // Cancel takes effect on the handle at once, without pumping the queue.
  EXPECT_FALSE(handle.pending());
  HttpTestServer server([](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", "next"); });
  std::optional<WebResponse> next;
  WebRequestHandle h2 = client.Get(
      server.url("/"), [&](const WebResponse& r) { next = r; }, Short());
  // The pump gives up after 30 s and the first request would last 60 s, so a worker still held by
  // it makes this fail.
  ASSERT_TRUE(PumpUntil([&] { return next.has_value(); }));
  EXPECT_EQ(next->body, "next");
  EXPECT_FALSE(called);
  close(held);
  close(silent);
}

TEST_F(WebRequestTest, ClientShutdownWithRequestsInFlightDeliversNothing) {
  int port = 0;
  const int silent = testing::ListenOnLoopback(&port);
  ASSERT_GE(silent, 0);
  WebRequestOptions options;
  options.timeout = std::chrono::milliseconds(60000);
  int called = 0;
  // Lives outside the block below, so the handles outlast the client and are destroyed after it.
  std::vector<WebRequestHandle> handles;
  std::vector<int> held;
  {
    WebClient client(dispatcher_, 2);
    for (int i = 0; i < 5; ++i) {  // two in progress, three queued
      handles.push_back(client.Get(
          "http://127.0.0.1:" + std::to_string(port) + "/", [&](const WebResponse&) { ++called; }, options));
    }
    // Two workers open two connections; accepting both proves that two transfers are under way
    // when the client is destroyed.
    for (int i = 0; i < 2; ++i) held.push_back(AcceptSilently(silent));
    ASSERT_GE(held[0], 0);
    ASSERT_GE(held[1], 0);
  }  // returns without waiting for the 60 s time-out
  // Runs whatever the shutdown may have left in the queue, so a late delivery would be counted.
  dispatcher_.RunPending();
  EXPECT_EQ(called, 0);
  for (int fd : held) close(fd);
  close(silent);
}

TEST_F(WebRequestTest, CallbackMayDropItsOwnHandle) {
  HttpTestServer server([](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", "x"); });
  // Declared before the request is sent so that the callback can capture it by reference.
  std::optional<WebRequestHandle> handle;
  int calls = 0;
  handle = client_.Get(server.url("/"), [&](const WebResponse&) {
    ++calls;
    // Destroys the handle while its own callback is still running.
    handle.reset();
  });
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
  // One more round, to catch a second delivery of the same answer.
  dispatcher_.RunPending();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(handle.has_value());
}

TEST_F(WebRequestTest, DetachedRequestStillDelivers) {
  HttpTestServer server([](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", "x"); });
  bool called = false;
  // The returned handle is a temporary that dies at the end of this statement; detaching it keeps
  // that from dropping the request.
  client_.Get(server.url("/"), [&](const WebResponse&) { called = true; }).Detach();
  EXPECT_TRUE(PumpUntil([&] { return called; }));
}

// Addresses written to the log keep where they go and lose what opens the door there.
TEST(LoggableUrl, KeepsSchemeHostPortAndPathAndDropsCredentialsQueryAndFragment) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://user:secret@ping.example.com:8443/check?token=abc#x", "https://ping.example.com:8443/check"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"http://key@host", "http://host"},
      {"http://host/a@b/c", "http://host/a@b/c"},  // an @ in the path is no user name
      {"http://host?u=p@q", "http://host"},
      {"https://a:b@c:d@host/p", "https://host/p"},
      {"values.json", "values.json"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(LoggableUrl(url), shown) << url;
  EXPECT_EQ(LoggableUrl("http://h/" + std::string(1000, 'a')).size(), 203u);
}

}  // namespace
}  // namespace engine::platform
