// What the program asks of the display: how many frames a second to aim for, and whether the
// screen may dim and sleep while it runs. The game states its wishes here; the front end with
// a window applies them (its frame limiter, the desktop's screen saver) whenever they change.
// Main thread.
#pragma once

#include <cstdint>

namespace engine::platform {

// No target of the program's own: the front end's default (or the player's cap) applies.
inline constexpr int kPlatformFrameRate = -1;
inline constexpr int kMaxTargetFrameRate = 1000;

// Frames a second to aim for; a value below 1 goes back to kPlatformFrameRate, values above
// kMaxTargetFrameRate are held there.
void SetTargetFrameRate(int frames_per_second);
int TargetFrameRate();

enum class SleepTimeout {
  SystemSetting,  // the screen dims and sleeps as the desktop's settings say
  NeverSleep,     // kept awake while the program runs
};
void SetSleepTimeout(SleepTimeout timeout);
SleepTimeout GetSleepTimeout();

// Changes with every wish that differs from the one before, so a front end can tell when to
// apply them again.
uint64_t DisplayRequestsVersion();

// Tells the desktop what GetSleepTimeout() asks (its screen saver off or on), once a window is
// up; true when the screen may sleep from now on.
bool ApplyScreenSleep();

// Back to a fresh process's wishes (tests).
void ResetDisplayRequests();

}  // namespace engine::platform
