// Tests of browser links: which addresses are opened and how xdg-open is started.
#include "engine/platform/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "tests/support/temp_dir.h"

namespace engine::platform {
namespace {

using test_support::TempDir;

// Checks which addresses OpenURL passes on and how LaunchWithXdgOpen starts its program.
// BrowserTest replaces the launcher with one that records addresses, so nothing is started.
// XdgOpenTest calls the real launch function with PATH pointing to a temporary folder. Launcher
// and PATH outlive a single test, so each fixture puts its own back in TearDown.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUrlLauncher([this](const std::string& url) {
      launched_.push_back(url);
      return true;
    });
  }
  void TearDown() override { SetUrlLauncher(nullptr); }
  std::vector<std::string> launched_;
};

TEST_F(BrowserTest, OnlyWebAddressesReachTheLauncher) {
  const std::string accepted[] = {"https://example.com/privacy", "http://example.com",
                                  "HTTPS://EXAMPLE.COM/Terms", "https://example.com/a?b=1&c=$(x);d#e"};
  // Covers other schemes, a missing host, a missing colon, spaces or a newline inside, and
  // characters before the scheme, which must stand at the very start.
  const std::string refused[] = {"",
                                 "ftp://example.com/file",
                                 "file:///etc/passwd",
                                 "javascript:alert(1)",
                                 "mailto:someone@example.com",
                                 "http://",
                                 "https:///path",
                                 "https//example.com",
                                 " https://example.com",
                                 "https://example.com/a b",
                                 "https://example.com/\n--help",
                                 "-https://example.com"};
  for (const std::string& url : accepted) EXPECT_TRUE(OpenURL(url)) << url;
  for (const std::string& url : refused) {
    // A new capture for each address, so the count of one belongs to this refusal alone.
    LogCapture log;
    EXPECT_FALSE(OpenURL(url)) << url;
    EXPECT_EQ(log.Count("Refused to open"), 1) << url;
    EXPECT_TRUE(log.Contains("Refused to open", LogLevel::Warning)) << url;
  }
  // Shows that no refused address got through and that accepted ones arrive in order and
  // unaltered, capitals and shell characters included.
  EXPECT_EQ(launched_, std::vector<std::string>(std::begin(accepted), std::end(accepted)));
}

// Runs the real launcher against a stand-in xdg-open on PATH (no browser is started).
class XdgOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* p = getenv("PATH")) old_path_ = p;
    // The temporary folder becomes the whole PATH, so an installed xdg-open cannot be found. This
    // is also why the script calls /bin/mv by its full path.
    setenv("PATH", dir_.path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
  TempDir dir_;
  std::string old_path_;
};

TEST_F(XdgOpenTest, PassesTheUrlAsOnePlainArgument) {
  const std::string out = dir_ / "args";
  {
    // The inner block closes the stream before the launch, since Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream script(dir_ / "xdg-open");
    // Writes the argument count and then each argument, with a bar after each. The rename at the
    // end makes the output file appear only when complete, so the waiting loop cannot read half of
    // it.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out << ".part' && /bin/mv '" << out << ".part' '"
           << out << "'\n";
  }
  chmod((dir_ / "xdg-open").c_str(), 0755);
  // Given straight to the launcher, because OpenURL would refuse the space. A shell on the way
  // would split the text or run the parts in it, creating the pwned file.
  const std::string url = "https://example.com/?q=a;touch " + dir_.path() + "/pwned&b=$(id)`id` 'x\"";
  ASSERT_TRUE(LaunchWithXdgOpen(url));
  // The stand-in runs detached; wait for its answer (bounded only so a broken build cannot hang).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!FileExists(out) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ReadTextFile(out), "1|" + url + "|");
  EXPECT_FALSE(FileExists(dir_ / "pwned"));
}

TEST_F(XdgOpenTest, MissingXdgOpenIsALoggedNoOp) {
  LogCapture log;
  // The folder on PATH is empty here, as this test writes no script.
  EXPECT_FALSE(LaunchWithXdgOpen("https://example.com"));
  EXPECT_TRUE(log.Contains("xdg-open is not installed"));
}

}  // namespace
}  // namespace engine::platform
