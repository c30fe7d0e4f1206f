// The remote-configuration stand-in over real HTTP on loopback and local files.
#include "services/remote_config.h"

#include <filesystem>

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

// Quitting with a fetch in flight: the service's end drops the continuation, which (like the
// ad controller's) holds its own task, so nothing is left alive - and the hanging request is
// cancelled at once rather than waited for.
TEST_F(RemoteConfigTest, AFetchInFlightAtTheEndLeavesNothingAlive) {
  int port = 0;
  const int silent = engine::platform::testing::ListenOnLoopback(&port);
  ASSERT_GE(silent, 0);
  std::weak_ptr<services::FetchTask> watched;
  bool ran = false;
  {
    auto config = From("http://127.0.0.1:" + std::to_string(port) + "/");
    std::shared_ptr<services::FetchTask> task = config->FetchAsync(0);
    task->ContinueWithOnMainThread([task, &ran](const services::FetchTask&) { ran = true; });
    watched = task;
  }
  EXPECT_TRUE(watched.expired());
  engine::platform::Dispatcher().RunPending();
  EXPECT_FALSE(ran);
  close(silent);
}

// Values nested 100,000 deep (about 600 KB, under the 1 MiB answer cap) are refused with one
// error naming the source, like a save file nested too deep, over HTTP and from a file alike.
TEST_F(RemoteConfigTest, AnAnswerNestedTooDeepIsRefusedWithOneErrorNamingTheSource) {
  const std::string deep =
      R"({"Banner_Ad_Active": true, "Deep": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  ASSERT_GT(deep.size(), 190'000u);
  HttpTestServer server([&](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", deep); });
  auto remote = From(server.url("/config?key=secret"));
  EXPECT_EQ(Fetch(*remote), services::TaskState::Faulted);
  EXPECT_EQ(log.Count("the answer from " + server.url("/config") +
                      " is refused: the answer is not valid "
                      "JSON (nested deeper than 512 levels)"),
            1);
  EXPECT_FALSE(log.Contains("secret"));
  remote->ActivateAsync(nullptr);
  EXPECT_TRUE(remote->AllValues().empty());

  Write("deep.json", deep);
  auto local = From("deep.json");
  EXPECT_EQ(Fetch(*local), services::TaskState::Faulted);
  EXPECT_EQ(log.Count("the answer from deep.json is refused"), 1);
  // The kept values of an earlier run are read through the same limits.
  Write("remote_config_active.json", deep);
  auto next = From("");
  EXPECT_TRUE(next->AllValues().empty());
  EXPECT_TRUE(log.Contains("remote_config_active.json: not valid JSON (nested deeper than 512 levels)"));
  // Within the limit a nested value arrives as its JSON text.
  Write("nested.json", R"({"Deep": )" + std::string(500, '[') + std::string(500, ']') + "}");
  auto fine = From("nested.json");
  ASSERT_EQ(Fetch(*fine), services::TaskState::Completed);
  fine->ActivateAsync(nullptr);
  EXPECT_EQ(fine->AllValues().at("Deep").StringValue().size(), 1000u);
}

// Every configuration text goes through the save file's limits, and a refused one is named.
TEST_F(RemoteConfigTest, EveryConfigurationFileNestedTooDeepIsIgnoredWithItsNameLogged) {
  for (const char* file : {"ads_network.json", "consent_settings.json", "WebsiteSettingsData.json",
                           "ad_creatives.json", "remote_config.json", "cross_promotions/cards/x.json"}) {
    SCOPED_TRACE(file);
    std::filesystem::create_directories(data_dir + "/cross_promotions/cards");
    Write(file, std::string(100'000, '[') + std::string(100'000, ']'));
    services::ReadConfigJson(file);
    EXPECT_EQ(
        log.Count(data_dir + "/" + file + ": not valid JSON (nested deeper than 512 levels); it is ignored"),
        1);
  }
}

// A file source is a file of the data or the content folder, never a path out of them.
TEST_F(RemoteConfigTest, AFileSourceOutsideTheDataAndContentFoldersIsNotRead) {
  Write("x.json", R"({"Outside": true})");
  std::filesystem::create_directories(data_dir + "/inner");
  Write("inner/values.json", R"({"Inside": true})");
  struct Case {
    std::string source;
    bool read;
  };
  const std::string outside = data_dir + "/x.json";
  const Case cases[] = {
      {"../x.json", false},         {"inner/../../x.json", false}, {outside, false},
      {"file://" + outside, false}, {"inner/..", false},           {"..", false},
      {"inner\\..\\x.json", false}, {"inner/values.json", true},   {"x.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Write("remote_config.json", nlohmann::json({{"source", c.source}}).dump());
    const services::RemoteConfigSettings settings = services::RemoteConfigSettings::Load();
    EXPECT_EQ(settings.source, c.read ? c.source : "");
    // Even a source set by code is confined.
    auto config = From(c.source);
    EXPECT_EQ(Fetch(*config), c.read ? services::TaskState::Completed : services::TaskState::Faulted);
  }
}

// Numbers of remote_config.json are checked: a bad one is named and keeps its default.
TEST_F(RemoteConfigTest, SettingsOutsideTheirRangeKeepTheirDefaults) {
  Write("remote_config.json",
        R"({"source": "v.json", "fetch_timeout_seconds": 1e300, "throttle_seconds": -5})");
  const services::RemoteConfigSettings s = services::RemoteConfigSettings::Load();
  EXPECT_EQ(s.source, "v.json");
  EXPECT_EQ(s.fetch_timeout_seconds, 10);
  EXPECT_EQ(s.throttle_seconds, 60);
  EXPECT_TRUE(log.Contains(
      "remote_config.json: \"fetch_timeout_seconds\" is 1e+300; it must be a number from 0.1 to 600; the "
      "default is kept"));
  EXPECT_TRUE(log.Contains("remote_config.json: \"throttle_seconds\" is -5;"));
  Write("remote_config.json", R"({"source": 7, "fetch_timeout_seconds": 2})");
  const services::RemoteConfigSettings t = services::RemoteConfigSettings::Load();
  EXPECT_EQ(t.source, "");
  EXPECT_EQ(t.fetch_timeout_seconds, 2);
}

}  // namespace
