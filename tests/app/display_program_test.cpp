// The loading screen's wishes for the display reach the window: the frame-rate target raised to
// 300 (unless the player set a cap of their own) and the screen kept awake from then on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DisplayProgram, TheLoadingScreenRaisesTheFrameRateTargetAndKeepsTheScreenAwake) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
  struct Case {
    const char* prefs;  // the player's preference file, or none
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "Display: up to 300 frames a second; the screen is kept awake"},
      {R"({"FrameRateCap": 60})", "Display: up to 60 frames a second; the screen is kept awake"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    const test_support::TempDir temp("display");
    std::ofstream(temp.path() + "/WebsiteSettingsData.json") << R"({"websitesToPing": []})";
    if (k.prefs) std::ofstream(temp.path() + "/prefs.json") << k.prefs;
    const std::string out = temp.path() + "/out.txt";
    const int code = test_support::RunProgram(
        SW_SABLEWICK_BIN, {"--scene", "Splash", "--frames", "20", "--data-dir", temp.path()}, out);
    const std::string text = test_support::ReadAll(out);
    ASSERT_EQ(code, 0) << text;
    // Before the loading screen the desktop's settings apply; after it, the loading screen's.
    const size_t before = text.find("; the screen may sleep");
    const size_t after = text.find(k.expected);
    EXPECT_NE(before, std::string::npos) << text;
    EXPECT_NE(after, std::string::npos) << text;
    EXPECT_LT(before, after) << text;
  }
}

}  // namespace
