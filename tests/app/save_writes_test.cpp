// How often the real program writes the save file: once per change. A first start writes its
// file once, the first-start coins included when the gameplay scene grants them in its first
// frame, and a run that quits before any frame still leaves the new game's file. The writes are
// counted from outside, as the file system reports the save file replaced.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/state/save_data.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

// Watches a folder for the save file being put in place (a durable write renames its temporary
// file over it) until Count() reads the events the kernel kept.
class SaveWriteCounter {
 public:
  explicit SaveWriteCounter(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~SaveWriteCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0 && watch_ >= 0; }

  int Count() {
    int writes = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) {
        EXPECT_TRUE(n == 0 || errno == EAGAIN) << std::strerror(errno);
        return writes;
      }
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        EXPECT_FALSE(event->mask & IN_Q_OVERFLOW) << "events were lost";
        // Written in place or put in place: either replaces what a reader finds.
        if (event->len > 0 && std::strcmp(event->name, "SavedGame.json") == 0 &&
            (event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)))
          ++writes;
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

 private:
  int fd_ = -1;
  int watch_ = -1;
};

SaveData ReadSave(const std::string& path) {
  SaveData data;
  std::string problem;
  EXPECT_TRUE(data.OverwriteFromJson(test_support::ReadAll(path), &problem)) << path << ": " << problem;
  return data;
}

struct FirstStartCase {
  const char* name;
  std::vector<std::string> args;  // besides --headless and --data-dir
  const char* script;             // written to a file and passed with --script; "" for none
  int coins;                      // what the one file holds
  bool first_time;
};

TEST(SaveWrites, AFirstStartWritesTheSaveOnce) {
  const std::vector<FirstStartCase> cases = {
      // The welcome's coins are granted in the first frame: the new game and the grant are one
      // change on disk.
      {"gameplay scene", {"--scene", "Sablewick", "--frames", "30"}, "", 5000, false},
      {"menu", {"--scene", "Home", "--frames", "30"}, "", 0, true},
      // Quitting before any frame: the new game's file is still written, on the way out.
      {"quit before the first frame",
       {"--scene", "Sablewick"},
       "call #GameController GameController.UpdateCurrency\nquit\n",
       0,
       true},
  };
  for (const FirstStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string data = dir / "data";
    std::filesystem::create_directories(data);
    SaveWriteCounter counter(data);
    ASSERT_TRUE(counter.ok()) << std::strerror(errno);
    std::vector<std::string> args = {"--headless", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (*c.script) {
      std::ofstream(dir / "script.txt") << c.script;
      args.insert(args.end(), {"--script", dir / "script.txt"});
    }
    const std::string log = dir / "out.txt";
    ASSERT_EQ(test_support::RunProgram(SW_SABLEWICK_BIN, args, log), 0) << test_support::ReadAll(log);
    EXPECT_EQ(counter.Count(), 1);
    const SaveData saved = ReadSave(data + "/SavedGame.json");
    EXPECT_EQ(saved.Coins, c.coins);
    EXPECT_EQ(saved.IsFirstTime, c.first_time);
  }
}

// A later start changes nothing by starting: the file the player has is read, not rewritten.
TEST(SaveWrites, ALaterStartOfTheGameplaySceneWritesNothing) {
  TempDir dir;
  const std::string data = dir / "data";
  const std::vector<std::string> args = {"--headless", "--data-dir", data, "--scene",
                                         "Sablewick",  "--frames",   "30"};
  const std::string log = dir / "out.txt";
  ASSERT_EQ(test_support::RunProgram(SW_SABLEWICK_BIN, args, log), 0) << test_support::ReadAll(log);
  const std::string before = test_support::ReadAll(data + "/SavedGame.json");
  SaveWriteCounter counter(data);
  ASSERT_TRUE(counter.ok()) << std::strerror(errno);
  ASSERT_EQ(test_support::RunProgram(SW_SABLEWICK_BIN, args, log), 0) << test_support::ReadAll(log);
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(test_support::ReadAll(data + "/SavedGame.json"), before);
}

}  // namespace
