// Quitting while the network hangs: the analytics upload, the remote configuration's fetch and
// a connectivity check are each in flight to a server that never answers. Ending them cancels
// each request (the server sees its connection closed), delivers nothing, and keeps the
// unsent events for the next run. How long the quit takes is measured by scripts/measure-quit.
#include <poll.h>
#include <sys/socket.h>

#include "engine/platform/web_request.h"
#include "services/analytics/event_queue.h"
#include "services/remote_config.h"
#include "tests/engine/platform/http_test_server.h"
#include "tests/services/services_fixture.h"

namespace {

// Accepts the next connection, waiting at most the bound that keeps a broken build from hanging.
int AcceptHeld(int listener) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 30000) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// True once the other end has closed `fd` (the request was given up), reading what it sent.
bool ClosedByPeer(int fd) {
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return false;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    if (n < 0) return false;
  }
}

class QuitTest : public ServicesFixture {};

TEST_F(QuitTest, EndingWithEveryRequestHangingCancelsThemAllAndKeepsTheEvents) {
  int port = 0;
  const int silent = engine::platform::testing::ListenOnLoopback(&port);
  ASSERT_GE(silent, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string queue_path = data_dir + "/analytics-cloud.jsonl";
  bool delivered = false;
  std::vector<int> held;
  {
    services::analytics::UploadSettings upload;
    upload.collector = base + "/collect";
    upload.timeout_ms = 120000;  // only a cancel can end it within the test
    services::analytics::EventQueue queue(queue_path, upload);
    std::string error;
    ASSERT_TRUE(queue.Append("Start", nlohmann::ordered_json::object(), &error)) << error;
    held.push_back(AcceptHeld(silent));

    services::RemoteConfigSettings settings;
    settings.source = base + "/config";
    settings.fetch_timeout_seconds = 600;
    services::RemoteConfig config(settings);
    config.FetchAsync(0)->ContinueWithOnMainThread([&](const services::FetchTask&) { delivered = true; });
    held.push_back(AcceptHeld(silent));

    engine::platform::WebRequestOptions options;
    options.timeout = std::chrono::milliseconds(600000);
    engine::platform::WebRequestHandle check = engine::platform::WebRequests().Get(
        base + "/ping", [&](const engine::platform::WebResponse&) { delivered = true; }, options);
    held.push_back(AcceptHeld(silent));
    for (int fd : held) ASSERT_GE(fd, 0);
  }  // the program's end: the check's owner, the remote configuration and the queue go
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_TRUE(ClosedByPeer(held[i])) << "request " << i << " was not given up";
    close(held[i]);
  }
  engine::platform::Dispatcher().RunPending();
  EXPECT_FALSE(delivered);
  services::analytics::EventQueue next(queue_path, {});
  EXPECT_EQ(next.PendingCount(), 1u);
  close(silent);
}

}  // namespace
