/*
 * Holds no state of its own: it calls each platform module's reset or setter in turn, so
 * process-wide state added to a module needs a matching call here to be cleared between tests.
 */
#include "engine/platform/reset_for_tests.h"

#include <optional>

#include "engine/platform/application.h"
#include "engine/platform/browser.h"
#include "engine/platform/device.h"
#include "engine/platform/display.h"
#include "engine/platform/files.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/reachability.h"

namespace engine::platform {

void ResetForTests() {
  ResetPreferences();
  SetDeviceOverride(std::nullopt);
  ResetDeviceCache();
  SetReachabilityOverride(std::nullopt);
  SetUrlLauncher(nullptr);
  ClearFileFaults();
  SetScreenDpi(160.0f);
  SetContentPath("");
  ResetDisplayRequests();
}

}  // namespace engine::platform
