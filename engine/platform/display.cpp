/*
 * Keeps the two display wishes in plain globals beside a change counter, without locking. Setters
 * bump the counter only on a real change, and ApplyScreenSleep passes the sleep wish to SDL.
 */
#include "engine/platform/display.h"

#include <SDL.h>

#include <algorithm>

namespace engine::platform {
namespace {

int g_target = kPlatformFrameRate;
SleepTimeout g_sleep = SleepTimeout::SystemSetting;
uint64_t g_version = 0;

}  // namespace

void SetTargetFrameRate(int frames_per_second) {
  const int target =
      frames_per_second < 1 ? kPlatformFrameRate : std::min(frames_per_second, kMaxTargetFrameRate);
  // Compared after clamping: 5000 followed by 2000 is 1000 both times, so the second call changes
  // nothing.
  if (target == g_target) return;
  g_target = target;
  ++g_version;
}

int TargetFrameRate() { return g_target; }

void SetSleepTimeout(SleepTimeout timeout) {
  if (timeout == g_sleep) return;
  g_sleep = timeout;
  ++g_version;
}

SleepTimeout GetSleepTimeout() { return g_sleep; }

uint64_t DisplayRequestsVersion() { return g_version; }

bool ApplyScreenSleep() {
  if (g_sleep == SleepTimeout::NeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
  return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void ResetDisplayRequests() {
  g_target = kPlatformFrameRate;
  g_sleep = SleepTimeout::SystemSetting;
  // Counts on instead of restarting at 0, so a remembered version still differs.
  ++g_version;
}

}  // namespace engine::platform
