// The analytics queue killed with SIGKILL at random moments while it uploads: a kill between the
// collector's answer and the queue's note of it sends those events again at the next start,
// with the same ids. The collector (like a real one) counts each id once, so every event written
// is counted there exactly once, none is lost, and the repeats are only acknowledged again.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "services/analytics/event_queue.h"
#include "tests/engine/platform/http_test_server.h"
#include "tests/services/collector.h"
#include "tests/services/services_fixture.h"

extern char** environ;

namespace {

constexpr const char* kChildVariable = "SW_ANALYTICS_KILL_CHILD";

// The program under the kills: this test binary started again with kChildVariable set to
// "<queue file> <collector> <events>". It appends the events one by one, printing each id once
// it is durably written, then waits for the uploads and exits.
[[maybe_unused]] const bool g_child = [] {
  const char* job = std::getenv(kChildVariable);
  if (!job) return false;
  engine::SetLogEcho(false);
  char path[4096], collector[512];
  int events = 0;
  if (std::sscanf(job, "%4095s %511s %d", path, collector, &events) != 3) std::_Exit(2);
  services::analytics::UploadSettings upload;
  upload.collector = collector;
  upload.batch_size = 5;
  upload.retry_seconds = 0.02;
  upload.timeout_ms = 5000;
  {
    services::analytics::EventQueue queue(path, upload);
    for (int i = 0; i < events; ++i) {
      std::string error;
      if (!queue.Append("Kill", nlohmann::ordered_json{{"n", i}}, &error)) std::_Exit(3);
      const std::string id = queue.session() + "-" + std::to_string(i + 1) + "\n";
      if (write(1, id.data(), id.size()) < 0) std::_Exit(4);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!queue.WaitUntilDelivered(30)) std::_Exit(5);
  }
  std::_Exit(0);
}();

// Starts the child; its printed ids are added to `written` by a reader thread.
struct Child {
  pid_t pid = -1;
  std::thread reader;
};

Child Start(const std::string& job, std::mutex& mutex, std::set<std::string>& written) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  env_text.push_back(std::string(kChildVariable) + "=" + job);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  Child child;
  if (posix_spawn(&child.pid, self, &actions, nullptr, argv, env.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  child.reader = std::thread([fd = out[0], &mutex, &written] {
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        std::lock_guard lock(mutex);
        written.insert(pending.substr(0, end));
      }
    }
    close(fd);
  });
  return child;
}

int Finish(Child& child) {
  int status = -1;
  if (child.pid > 0) waitpid(child.pid, &status, 0);
  if (child.reader.joinable()) child.reader.join();
  return status;
}

class AnalyticsKillTest : public ServicesFixture {};

TEST_F(AnalyticsKillTest, EachEventIsCountedOnceByTheCollectorAfterKills) {
  int port = 0;
  const int fd = engine::platform::testing::ListenOnLoopback(&port);
  ASSERT_GE(fd, 0);
  services::testing::Collector collector(fd);
  const std::string queue = data_dir + "/analytics-cloud.jsonl";
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/events";
  std::mutex mutex;
  std::set<std::string> written;
  std::mt19937 random(20270103u);
  constexpr int kKills = 40;
  for (int k = 0; k < kKills; ++k) {
    Child child = Start(queue + " " + address + " 40", mutex, written);
    ASSERT_GT(child.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random)));
    kill(child.pid, SIGKILL);
    Finish(child);
  }
  // A last start that is not killed delivers whatever is left.
  Child last = Start(queue + " " + address + " 0", mutex, written);
  const int status = Finish(last);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const std::set<std::string> counted = collector.counted_ids();
  ASSERT_GT(written.size(), 0u);
  for (const std::string& id : written)
    EXPECT_TRUE(counted.count(id)) << id << " was written but never counted";
  size_t acknowledged = 0;
  for (const auto& batch : collector.acknowledged()) acknowledged += batch.size();
  EXPECT_EQ(acknowledged, counted.size() + collector.repeats());
  std::printf("%d kills: %zu events written, %zu counted once each, %zu repeats dropped by id\n", kKills,
              written.size(), counted.size(), collector.repeats());
  close(fd);
}

}  // namespace
