// The analytics services' durable queue and its uploads to a real HTTP collector on loopback:
// nothing lost and nothing sent again after it was acknowledged, a collector that fails or is
// killed in the middle of a request included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "services/analytics/analytics_services.h"
#include "tests/engine/platform/http_test_server.h"
#include "tests/services/collector.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::ordered_json;
using services::analytics::EventQueue;
using services::analytics::UploadSettings;

class AnalyticsQueueTest : public ::testing::Test {
 protected:
  AnalyticsQueueTest() { engine::SetLogEcho(false); }
  std::string Path() const { return dir / "analytics-cloud.jsonl"; }
  // Retries come after 0.05 seconds so that tests with a failing collector recover quickly.
  UploadSettings Upload(int port, int batch = 10) const {
    UploadSettings s;
    s.collector = "http://127.0.0.1:" + std::to_string(port) + "/events";
    s.batch_size = batch;
    s.retry_seconds = 0.05;
    s.timeout_ms = 3000;
    return s;
  }
  // Append(q, 3, "E") queues E0, E1 and E2 with n set to 0, 1 and 2, and returns the names in that
  // order.
  static std::vector<std::string> Append(EventQueue& q, int n, const std::string& prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      names.push_back(prefix + std::to_string(i));
      std::string error;
      EXPECT_TRUE(q.Append(names.back(), ordered_json{{"n", i}}, &error)) << error;
    }
    return names;
  }
  // A missing file gives an empty list. A last line without a newline is still returned, so a torn
  // write is visible here.
  std::vector<std::string> Lines(const std::string& path) const {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(line);
    return out;
  }
  // A line that is not valid JSON makes the parse throw, so call this only when the file has no
  // torn line.
  std::vector<std::string> QueuedIds() const {
    std::vector<std::string> ids;
    for (auto& line : Lines(Path())) ids.push_back(nlohmann::json::parse(line)["id"]);
    return ids;
  }

  test_support::TempDir dir;
  engine::LogCapture log;
};

TEST_F(AnalyticsQueueTest, EventsAreKeptOnDiskAcrossRunsAndATornLineIsSkipped) {
  {
    // The inner scope ends the first queue before the file is damaged and reopened, as the end of
    // a run would.
    EventQueue q(Path(), {});
    Append(q, 3, "E");
    EXPECT_EQ(q.PendingCount(), 3u);
  }
  std::ofstream(Path(), std::ios::app) << "{\"id\":\"torn";  // a crash in the middle of a write
  EventQueue again(Path(), {});
  EXPECT_EQ(again.PendingCount(), 3u);
  EXPECT_TRUE(log.Contains("1 unreadable event lines skipped"));
  auto first = nlohmann::json::parse(Lines(Path())[0]);
  EXPECT_EQ(first["name"], "E0");
  EXPECT_EQ(first["params"], nlohmann::json({{"n", 0}}));
  EXPECT_EQ(first["seq"], 1);
  EXPECT_TRUE(first["time"].is_string());
  std::string error;
  // The torn text has no newline after it, so this event must start on a line of its own. Joined
  // to the fragment it would be unreadable, and the parse of the last line below would throw.
  EXPECT_TRUE(again.Append("Next", ordered_json::object(), &error));
  EXPECT_NE(nlohmann::json::parse(Lines(Path()).back())["session"], first["session"]);  // new run, new ids
  EventQueue third(Path(), {});
  EXPECT_EQ(third.PendingCount(), 4u);  // the event after the torn line is whole
}

TEST_F(AnalyticsQueueTest, UploadsInBatchesAndForgetsOnlyWhatWasAcknowledged) {
  int port = 0;
  const int fd = engine::platform::testing::ListenOnLoopback(&port);
  ASSERT_GE(fd, 0);
  {
    // The first two requests fail, so delivery depends on the queue keeping those events and
    // sending them again.
    services::testing::Collector collector(fd, /*fail_first=*/2);
    EventQueue q(Path(), Upload(port, 2));
    Append(q, 5, "E");
    ASSERT_TRUE(q.WaitUntilDelivered(20));
    std::vector<std::string> acked;
    for (auto& batch : collector.acknowledged()) {
      EXPECT_LE(batch.size(), 2u);
      acked.insert(acked.end(), batch.begin(), batch.end());
    }
    // Comparing the whole lists checks three things at once: no event is missing, none was
    // acknowledged twice, and the order is that of the file.
    EXPECT_EQ(acked, QueuedIds());
    EXPECT_TRUE(log.Contains("Analytics upload to the collector failed (will retry)"));
  }
  EXPECT_EQ(Lines(Path() + ".acked").size(), 5u);
  // The new queue has only the files to go by, so a count of 0 shows that the acknowledgements
  // were kept on disk.
  EventQueue reopened(Path(), {});
  EXPECT_EQ(reopened.PendingCount(), 0u);
  close(fd);
}

TEST_F(AnalyticsQueueTest, KilledCollectorLosesAndDuplicatesNothing) {
  int port = 0;
  const int fd = engine::platform::testing::ListenOnLoopback(&port);
  ASSERT_GE(fd, 0);
  // The child writes one byte to this pipe once it holds the batch, which tells the parent when to
  // kill it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The first collector is a separate process: it reads one batch and is killed before it answers.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only plain system calls here (no allocation after fork): read until the batch's end.
    const int client = accept(fd, nullptr, nullptr);
    static char data[1 << 16];
    size_t got = 0;
    // One recv may return only part of the request, so the bytes are gathered until they end in
    // "]}", the close of the event array and of the object around it.
    while (client >= 0 && got < sizeof data) {
      const ssize_t n = recv(client, data + got, sizeof data - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
      if (got >= 2 && data[got - 2] == ']' && data[got - 1] == '}') {
        const char mark = 'x';
        (void)!write(ready[1], &mark, 1);
        break;
      }
    }
    // The child stays here with the request unanswered until it is killed. Leaving the block would
    // make it run the rest of the test as a second copy.
    for (;;) pause();
  }

  // The queue is created after the fork, so the child holds no copy of it.
  EventQueue q(Path(), Upload(port));
  auto names = Append(q, 5, "Before");
  pollfd p{ready[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1) << "the first collector never got the batch";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  Append(q, 2, "While");  // written while no collector is up
  // The 5 events the dead collector had read still count as pending next to the 2 new ones,
  // because reading a batch does not acknowledge it.
  EXPECT_EQ(q.PendingCount(), 7u);

  // The parent kept the listening socket open throughout, so the port is unchanged and the queue's
  // settings still fit.
  services::testing::Collector collector(fd);  // up again on the same address
  q.RetryNow();
  ASSERT_TRUE(q.WaitUntilDelivered(20));
  std::map<std::string, int> times;
  for (auto& batch : collector.acknowledged())
    for (auto& id : batch) ++times[id];
  const auto ids = QueuedIds();
  ASSERT_EQ(ids.size(), 7u);
  // An id that was never acknowledged reads as 0 here and fails. The size check after the loop
  // then shows that no unknown id was acknowledged either.
  for (auto& id : ids) EXPECT_EQ(times[id], 1) << id;
  EXPECT_EQ(times.size(), 7u);
  EXPECT_EQ(Lines(Path() + ".acked").size(), 7u);
  EXPECT_TRUE(log.Contains("Analytics upload to the collector failed (will retry)"));
  close(ready[0]);
  close(ready[1]);
  close(fd);
}

TEST_F(AnalyticsQueueTest, ServicesReportFailuresAndFollowTheDataFolder) {
  engine::platform::SetPersistentDataPath(dir.path());
  services::analytics::ResetAnalyticsServices();
  auto& cloud = services::analytics::Cloud();
  EXPECT_THROW(cloud.LogEvent(""), services::analytics::CloudAnalyticsException);
  EXPECT_THROW(cloud.LogEvent(std::string(300, 'x')), services::analytics::CloudAnalyticsException);
  cloud.LogEvent("paid", {{"value", 0.012}, {"currency", std::string("USD")}, {"count", 3LL}});
  EXPECT_EQ(ordered_json::parse(Lines(Path())[0])["params"].dump(),
            R"({"value":0.012,"currency":"USD","count":3})");
  EXPECT_EQ(services::analytics::BuiltIn().CustomEvent("", {}),
            services::analytics::AnalyticsResult::InvalidData);
  EXPECT_EQ(services::analytics::BuiltIn().CustomEvent("level_start", {{"level_index", std::string("1")}}),
            services::analytics::AnalyticsResult::Ok);
  EXPECT_EQ(Lines(dir / "analytics-engine.jsonl").size(), 1u);

  test_support::TempDir other;
  std::filesystem::create_directory(other / "analytics-cloud.jsonl");  // cannot be written
  engine::platform::SetPersistentDataPath(other.path());
  EXPECT_THROW(cloud.LogEvent("Lost"), services::analytics::CloudAnalyticsException);
  EXPECT_EQ(Lines(Path()).size(), 1u);
  services::analytics::ResetAnalyticsServices();
  engine::platform::SetPersistentDataPath("");
}

TEST_F(AnalyticsQueueTest, CollectorSettingsComeFromTheDataFolderAndMustBeHttp) {
  engine::platform::SetPersistentDataPath(dir.path());
  EXPECT_EQ(services::analytics::LoadUploadSettings("cloud").collector, "");  // shipped: off
  // The cases cover a batch size of 5000 that has to come back as at most 1000, a scheme other
  // than HTTP that gives no collector, a cloud section picked over the engine one, and a file that
  // is not JSON.
  for (auto [text, expect] : std::vector<std::pair<const char*, const char*>>{
           {R"({"cloud":{"collector":"http://127.0.0.1:9/e","batch_size":5000}})", "http://127.0.0.1:9/e"},
           {R"({"cloud":{"collector":"file:///etc/passwd"}})", ""},
           {R"({"cloud":{"collector":"https://c.example/e"}, "engine":{"collector":"http://x/"}})",
            "https://c.example/e"},
           {"not json", ""}}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded. Opening it again replaces the previous case.
    std::ofstream(dir / "analytics.json") << text;
    const UploadSettings s = services::analytics::LoadUploadSettings("cloud");
    EXPECT_EQ(s.collector, expect) << text;
    EXPECT_LE(s.batch_size, 1000);
  }
  // The data path is shared by the whole process, so it is cleared before the temporary folder
  // goes away.
  engine::platform::SetPersistentDataPath("");
}

// A full disk in the middle of an append: the event is reported lost and the file still ends in a
// whole line, so the next event of the run is kept and read back at the next start.
TEST_F(AnalyticsQueueTest, AFailedAppendLeavesTheFileEndingInAWholeLine) {
  EventQueue q(Path(), {});
  Append(q, 2, "Before");
  const auto size = std::filesystem::file_size(Path());
  // The file may grow by 20 bytes only: the next line is cut part-way, as on a full disk.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = size + 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = q.Append("Lost", ordered_json{{"n", 99}}, &error);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(std::filesystem::file_size(Path()), size);
  Append(q, 1, "After");
  EXPECT_EQ(q.PendingCount(), 3u);
  EventQueue next(Path(), {});
  EXPECT_EQ(next.PendingCount(), 3u);
  EXPECT_FALSE(log.Contains("unreadable event lines skipped"));
  std::vector<std::string> names;
  for (auto& line : Lines(Path())) names.push_back(nlohmann::json::parse(line)["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Before0", "Before1", "After0"}));
}

// Each start compacts the queue: what the collector acknowledged leaves the file (and the list
// of acknowledged ids goes), and past the bound the oldest unsent events are dropped, logged
// with their count.
TEST_F(AnalyticsQueueTest, EachStartCompactsDeliveredEventsAndBoundsTheQueue) {
  {
    std::ofstream out(Path());
    std::ofstream acked(Path() + ".acked");
    for (int i = 0; i < 150; ++i) {
      out << ordered_json{{"id", "s-" + std::to_string(i)}, {"name", "E" + std::to_string(i)}}.dump() << "\n";
      if (i < 30) acked << "s-" << i << "\n";
    }
    out << "{\"id\":\"torn";
  }
  UploadSettings bounded;
  bounded.max_queued_events = 100;
  {
    EventQueue q(Path(), bounded);
    EXPECT_EQ(q.PendingCount(), 100u);
    EXPECT_EQ(q.DroppedCount(), 20u);
  }
  EXPECT_EQ(log.Count("the oldest 20 unsent events are dropped"), 1);
  EXPECT_EQ(log.Count("1 unreadable event lines skipped"), 1);
  const auto ids = QueuedIds();
  ASSERT_EQ(ids.size(), 100u);
  EXPECT_EQ(ids.front(), "s-50");
  EXPECT_EQ(ids.back(), "s-149");
  EXPECT_FALSE(std::filesystem::exists(Path() + ".acked"));
  // Nothing left to compact: the next start leaves the file as it is.
  const auto written = std::filesystem::last_write_time(Path());
  EventQueue again(Path(), bounded);
  EXPECT_EQ(again.PendingCount(), 100u);
  EXPECT_EQ(std::filesystem::last_write_time(Path()), written);
}

// A queue far past the whole-file read limit (64 MiB) is still read, a line at a time, and its
// newest events within the bound are uploaded.
TEST_F(AnalyticsQueueTest, AQueuePastTheReadLimitIsReadAndItsNewestEventsUploaded) {
  size_t lines = 0;
  {
    std::ofstream out(Path());
    const std::string pad(110, 'p');
    while (out.tellp() < std::streamoff{70} << 20) {
      out << R"({"id":"old-)" << lines << R"(","name":"E","params":{"pad":")" << pad << "\"}}\n";
      ++lines;
    }
  }
  ASSERT_GT(std::filesystem::file_size(Path()), engine::platform::kMaxReadBytes);
  int port = 0;
  const int fd = engine::platform::testing::ListenOnLoopback(&port);
  ASSERT_GE(fd, 0);
  {
    services::testing::Collector collector(fd);
    UploadSettings upload = Upload(port, 1000);
    upload.max_queued_events = 2000;
    EventQueue q(Path(), upload);
    EXPECT_EQ(q.DroppedCount(), lines - 2000);
    ASSERT_TRUE(q.WaitUntilDelivered(30));
    EXPECT_EQ(collector.counted(), 2000u);
    EXPECT_EQ(collector.acknowledged().front().front(), "old-" + std::to_string(lines - 2000));
  }
  EXPECT_LT(std::filesystem::file_size(Path()), 1u << 20);
  close(fd);
}

}  // namespace
