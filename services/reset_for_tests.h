// Puts the service stand-ins back as a fresh process has them, so one test's service state
// cannot reach the next (many tests share one process).
#pragma once

namespace services {

// Drops the ad network, the remote configuration and the consent information (each is made
// afresh on next use, from the data folder of that moment) and the analytics services.
void ResetForTests();

}  // namespace services
