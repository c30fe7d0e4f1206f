// The remote-configuration stand-in over real HTTP on loopback and local files.
#include "services/remote_config.h"

#include "services/config_file.h"
#include "tests/engine/platform/http_test_server.h"
#include "tests/services/services_fixture.h"

namespace {

using engine::platform::testing::HttpRequest;
using engine::platform::testing::HttpTestServer;

// Drives RemoteConfig through fetching, activating and reading, with a loopback HTTP server or a
// file in the temporary data folder as its source. Fetch starts a fetch and pumps the main-thread
// dispatcher until the task's continuation has run. Fetched values show in AllValues only after
// ActivateAsync, so the tests fetch, then activate, then read. Request counts on the server tell
// an answer that came over the network from one that did not.
class RemoteConfigTest : public ServicesFixture {
 protected:
  std::unique_ptr<services::RemoteConfig> From(const std::string& source) {
    services::RemoteConfigSettings s;
    s.source = source;
    s.fetch_timeout_seconds = 5;
    return std::make_unique<services::RemoteConfig>(s);
  }
  // Fetches and waits for the task.
  services::TaskState Fetch(services::RemoteConfig& config, double cache_age = 0) {
    auto task = config.FetchAsync(cache_age);
    // Stays empty until the continuation runs; if the pump gives up first, the result is Running,
    // which no test expects.
    std::optional<services::TaskState> state;
    task->ContinueWithOnMainThread([&](const services::FetchTask& t) { state = t.state(); });
    EXPECT_TRUE(PumpUntil([&] { return state.has_value(); }));
    return state.value_or(services::TaskState::Running);
  }
};

TEST_F(RemoteConfigTest, FetchOutcomesAndTheirFetchInformation) {
  int status = 200;
  std::string body = R"({"Banner_Ad_Active": true, "Count": 3, "Name": "x"})";
  HttpTestServer server([&](const HttpRequest&) { return HttpTestServer::Answer(status, "S", body); });
  auto config = From(server.url("/config"));
  struct Case {
    int status;
    std::string body;
    services::TaskState task;
    services::LastFetchStatus info;
    services::FetchFailureReason reason;
  };
  using services::FetchFailureReason;
  using services::LastFetchStatus;
  using services::TaskState;
  // Each row copies its strings here, so the fourth keeps the valid object although the loop
  // overwrites body. The 429 row has to stay last: it opens a window in which fetches fail without
  // a request, so a later row would never reach the server. The success row's reason is not
  // compared.
  const std::vector<Case> cases = {
      {500, "down", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error},
      {200, "[1, 2]", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error},
      {200, "{oops", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error},
      {200, body, TaskState::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid},
      {429, R"({"retry_after": 300})", TaskState::Faulted, LastFetchStatus::Failure,
       FetchFailureReason::Throttled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The server's handler holds status and body by reference, so both are set before the fetch,
    // and Fetch waits for the outcome before the next row changes them.
    status = c.status;
    body = c.body;
    EXPECT_EQ(Fetch(*config), c.task);
    EXPECT_EQ(config->Info().last_fetch_status, c.info);
    if (c.info == LastFetchStatus::Failure) {
      EXPECT_EQ(config->Info().last_fetch_failure_reason, c.reason);
    }
  }
  // While throttled no request goes out; the window is the server's.
  const double end = config->Info().throttled_end_time;
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // A retry_after of 300 puts the end 300 seconds after the answer; the tolerance of 5 covers the
  // time spent since.
  EXPECT_NEAR(end - now, 300, 5);
  const size_t asked = server.requests().size();
  EXPECT_EQ(Fetch(*config), services::TaskState::Faulted);
  EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(RemoteConfigTest, ActivatedValuesAreKeptForTheNextRunAndReadAsTheirTypes) {
  HttpTestServer server([](const HttpRequest&) {
    return HttpTestServer::Answer(
        200, "OK", R"({"Banner_Ad_Active": true, "LevelFail_Ad_Active": "false", "Json": {"a": 1}})");
  });
  {
    auto config = From(server.url("/"));
    ASSERT_EQ(Fetch(*config), services::TaskState::Completed);
    EXPECT_TRUE(config->AllValues().empty());  // fetched, not yet active
    bool activated = false;
    config->ActivateAsync([&](bool changed) { activated = changed; });
    // The callback stores its changed flag, so this wait succeeds only when activation reports a
    // change; a false would run into the pump's time limit.
    ASSERT_TRUE(PumpUntil([&] { return activated; }));
    EXPECT_TRUE(config->AllValues().at("Banner_Ad_Active").BooleanValue());
    // A nested object reads as compact JSON text, without the space that was served.
    EXPECT_EQ(config->AllValues().at("Json").StringValue(), R"({"a":1})");
  }
  // A later run whose fetch fails still reads them.
  auto next = From("http://127.0.0.1:1/");
  EXPECT_EQ(Fetch(*next), services::TaskState::Faulted);
  ASSERT_EQ(next->AllValues().size(), 3u);
  EXPECT_TRUE(next->AllValues().at("Banner_Ad_Active").BooleanValue());
  EXPECT_FALSE(next->AllValues().at("LevelFail_Ad_Active").BooleanValue());
}

TEST_F(RemoteConfigTest, CacheAgePendingCancelAndLocalFiles) {
  HttpTestServer server([](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", R"({"k": 1})"); });
  auto config = From(server.url("/"));
  ASSERT_EQ(Fetch(*config), services::TaskState::Completed);
  EXPECT_EQ(Fetch(*config, 3600), services::TaskState::Completed);  // from the cache
  EXPECT_EQ(server.requests().size(), 1u);

  // A fetch while one is in flight: completes at once, information Pending.
  int port = 0;
  // This socket listens but nothing accepts or answers on it, so the first fetch stays in flight
  // until it is cancelled.
  const int silent = engine::platform::testing::ListenOnLoopback(&port);
  auto slow = From("http://127.0.0.1:" + std::to_string(port) + "/");
  auto first = slow->FetchAsync(0);
  EXPECT_EQ(Fetch(*slow), services::TaskState::Completed);
  EXPECT_EQ(slow->Info().last_fetch_status, services::LastFetchStatus::Pending);
  slow->CancelFetch();
  EXPECT_TRUE(first->IsCanceled());
  close(silent);

  Write("values.json", R"({"FromFile": true})");
  auto local = From("values.json");
  ASSERT_EQ(Fetch(*local), services::TaskState::Completed);
  // Nothing is pumped before the read below, so activation has to apply the values before it
  // returns, and to accept a null callback.
  local->ActivateAsync(nullptr);
  EXPECT_TRUE(local->AllValues().at("FromFile").BooleanValue());
  auto missing = From("nothing-here.json");
  EXPECT_EQ(Fetch(*missing), services::TaskState::Faulted);
}

TEST_F(RemoteConfigTest, DataFolderOverridesMergeOverTheShippedCopyAndBadOnesAreLogged) {
  Write("ads_network.json", R"({"fill_rate": 0.25})");
  std::optional<nlohmann::json> merged = services::ReadConfigJson("ads_network.json");
  ASSERT_TRUE(merged);
  EXPECT_EQ((*merged)["fill_rate"], 0.25);
  EXPECT_TRUE(merged->contains("adapters"));  // the rest is the shipped file's
  Write("ads_network.json", "{broken");
  merged = services::ReadConfigJson("ads_network.json");
  ASSERT_TRUE(merged);
  // With the override unreadable the shipped copy stands alone; the check relies on its fill_rate
  // not being 0.25.
  EXPECT_NE((*merged)["fill_rate"], 0.25);
  EXPECT_EQ(log.Count("ads_network.json: not valid JSON"), 1);
}

}  // namespace
