// The window: a clear refusal without a display, and the events it keeps track of itself.
#include "engine/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render_test_support.h"

namespace engine::render {
namespace {

using namespace engine::render::testing;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowTest, OpenFailsWithAReasonWhenThereIsNoDisplay) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "an earlier test in this process keeps the display open";
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  Window window;
  EXPECT_FALSE(window.Open(TestWindowOptions()));
  EXPECT_FALSE(window.IsOpen());
  EXPECT_NE(window.Error().find("no display"), std::string::npos) << window.Error();
  window.PollEvents(nullptr);  // harmless on a window that never opened
  window.Swap();
}

TEST(WindowTest, TracksQuitFocusAndPassesEveryEventOn) {
  if (!HasDisplay()) GTEST_SKIP() << "no DISPLAY (the CI runs this under xvfb-run)";
  KeepVideoOpenUntilExit();
  Window window;
  ASSERT_TRUE(window.Open(TestWindowOptions())) << window.Error();
  auto push_window_event = [&](Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window.Handle());
    e.window.event = which;
    SDL_PushEvent(&e);
  };
  // Whatever the window system sent on opening, then a known start: focused. (Under load the
  // server's own focus event may come late; a late "gained" changes nothing from here.)
  SDL_Delay(50);
  window.PollEvents(nullptr);
  push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  window.PollEvents(nullptr);
  ASSERT_TRUE(window.HasFocus());
  std::vector<bool> focus_calls;
  window.SetFocusChanged([&](bool focused) { focus_calls.push_back(focused); });
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);  // repeated: reported once
  push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  int seen_quit = 0;
  window.PollEvents([&](const SDL_Event& e) { seen_quit += e.type == SDL_QUIT; });
  EXPECT_EQ(focus_calls, (std::vector<bool>{false, true}));
  EXPECT_TRUE(window.HasFocus());
  EXPECT_TRUE(window.QuitRequested());
  EXPECT_EQ(seen_quit, 1) << "the consumer sees the events the window handled";
  window.ClearQuitRequest();
  EXPECT_FALSE(window.QuitRequested());
}

TEST(WindowTest, FollowsResizes) {
  if (!HasDisplay()) GTEST_SKIP() << "no DISPLAY (the CI runs this under xvfb-run)";
  KeepVideoOpenUntilExit();
  Window window;
  WindowOptions options = TestWindowOptions();
  options.resizable = true;
  ASSERT_TRUE(window.Open(options)) << window.Error();
  SDL_SetWindowSize(window.Handle(), 400, 300);
  // The X server answers asynchronously; pump until the new size has arrived.
  for (int i = 0; i < 200 && window.Width() != 400; ++i) {
    window.PollEvents(nullptr);
    SDL_Delay(5);
  }
  EXPECT_EQ(window.Width(), 400);
  EXPECT_EQ(window.Height(), 300);
}

}  // namespace
}  // namespace engine::render
