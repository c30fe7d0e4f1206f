// The loading screen's wishes for the display reach the window: the frame-rate target raised to
// 300 (unless the player set a cap of their own) and the screen kept awake from then on. The
// window comes up on a helper thread while the first scene loads: a window that cannot open and
// a scene that cannot load are each reported with their own line and exit code.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(DisplayProgram, AWindowThatCannotOpenAndASceneThatCannotLoadAreEachReported) {
  const char* display = getenv("DISPLAY");
  if (!display) GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
  const std::string real_display = display;
  const char* driver = getenv("SDL_VIDEODRIVER");
  const std::string real_driver = driver ? driver : "";
  struct Case {
    const char* display;  // what the program is started with
    const char* scene;
    int code;
    const char* line;
  };
  const Case cases[] = {
      {":4071", "Splash", 4, "sablewick: cannot open a window: no display"},
      {nullptr, "Nowhere", 1, "sablewick: cannot start scene Nowhere: "},
      {nullptr, "Splash", 0, "Display: up to 300 frames a second"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.scene) + (k.display ? " on display " + std::string(k.display) : ""));
    const test_support::TempDir temp("display");
    std::ofstream(temp.path() + "/WebsiteSettingsData.json") << R"({"websitesToPing": []})";
    const std::string out = temp.path() + "/out.txt";
    // On X only: SDL would otherwise try its other video drivers when the display is not there.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", k.display ? k.display : real_display.c_str(), 1);
    const int code = test_support::RunProgram(
        SW_SABLEWICK_BIN, {"--scene", k.scene, "--frames", "5", "--data-dir", temp.path()}, out);
    setenv("DISPLAY", real_display.c_str(), 1);
    if (real_driver.empty())
      unsetenv("SDL_VIDEODRIVER");
    else
      setenv("SDL_VIDEODRIVER", real_driver.c_str(), 1);
    const std::string text = test_support::ReadAll(out);
    EXPECT_EQ(code, k.code) << text;
    EXPECT_NE(text.find(k.line), std::string::npos) << text;
  }
}

}  // namespace
