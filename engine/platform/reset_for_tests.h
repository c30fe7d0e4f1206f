// Puts the platform's process-wide state back as a fresh process has it, so one test's changes
// cannot reach the next (many tests share one process).
#pragma once

namespace engine::platform {

// Forgets the preference store (unsaved changes too), the kept device facts, and every override
// a test may set: device, network reachability, URL launcher, file faults, screen density,
// content folder, the display wishes (frame-rate target, screen sleep). The data folder is left as it is: a
// test points it at its own folder.
void ResetForTests();

}  // namespace engine::platform
