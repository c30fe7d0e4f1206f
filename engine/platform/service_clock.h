// The clock the service stand-ins wait on. Normally the steady clock: an answer due in 0.3 s
// comes 0.3 s later. A headless run steps the program at a fixed 1/60 s per frame, as fast as it
// can, so it lets the stand-ins follow the program's own clock instead (FollowProgramClock):
// each frame, before the main-thread dispatcher runs, the program moves that clock on
// (AdvanceServiceClock), every stand-in hands out what is due by then, and the web requests
// started so far are finished and their answers queued. An answer then comes at the same frame
// of every run with the same script, content and seed, however fast the machine is.
#pragma once

#include <cstdint>
#include <functional>

namespace engine::platform {

// Switches the stand-ins to the program's clock, which reads `now_seconds` at this moment
// (the headless front end's real time). Stand-ins made before keep the steady clock.
void FollowProgramClock(double now_seconds);
// Back to the steady clock (tests).
void StopFollowingProgramClock();
bool FollowsProgramClock();

// Seconds on the stand-ins' clock: the program's clock when followed, else the steady clock.
double ServiceNow();
// Seconds since the Unix epoch as the stand-ins see them: when the program's clock is followed,
// the moment it began to be followed plus the program's seconds since.
double ServiceEpochNow();

// Moves the program's clock on to `now_seconds` and brings every stand-in up to it: waits until
// the web requests started so far have been answered (their answers queued for the dispatcher;
// a server that does not answer within a second holds up one frame, once), then runs each
// ticker with the new time, in the order they were added. Does nothing while the
// steady clock is in use. Call it on the main thread, before the dispatcher runs.
void AdvanceServiceClock(double now_seconds);

// A stand-in that hands out timed answers on the program's clock. Returns an id for removal.
using ServiceTicker = std::function<void(double now_seconds)>;
uint64_t AddServiceTicker(ServiceTicker ticker);
void RemoveServiceTicker(uint64_t id);

}  // namespace engine::platform
