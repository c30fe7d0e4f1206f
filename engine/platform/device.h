// Facts about the device the game runs on, as the ad layer's per-device limits and the analytics
// reports read them.
#pragma once

#include <optional>
#include <string>

namespace engine::platform {

struct DeviceInfo {
  std::string model;             // vendor and product from the firmware, else "PC (<machine>)"
  std::string operating_system;  // e.g. "Linux 6.1.0-13-amd64, Debian GNU/Linux 12 (bookworm)"
  int processor_count = 1;
  int system_memory_mb = 0;
  std::string graphics_device_name = "unknown";  // filled in by the renderer
  int graphics_memory_mb = 0;                    // filled in by the renderer; 0 while unknown
  float battery_level = 1.0f;                    // 0 to 1; a machine on mains power without a battery reads 1
  std::string unique_identifier;                 // generated once, kept in the data folder as "device_id"
};

// This device's facts. Read once and kept, except the battery level, which is read each call.
DeviceInfo Device();
// The renderer reports its graphics device once it is up.
void SetGraphicsDevice(const std::string& name, int memory_mb);
// Replaces every fact (tests, a phone profile from settings); nullopt goes back to the device's.
void SetDeviceOverride(const std::optional<DeviceInfo>& info);
// Forgets the kept facts and identifier, so the next Device() reads them again (after the data
// folder changed, in tests). The renderer's report is forgotten too.
void ResetDeviceCache();

// The screen's density in dots per inch, which turns sizes in density-independent units into
// pixels (px = dp x dpi / 160). 160 until the front end tells it; the window front end sets
// the density its UI is drawn at, so placements in dp scale with the window.
float ScreenDpi();
void SetScreenDpi(float dpi);

// Helpers the above are made of, exposed for tests.
// The PRETTY_NAME of an os-release text, unquoted; empty when absent.
std::string OsReleasePrettyName(const std::string& os_release);
// Mean charge of the batteries under a power_supply folder (normally /sys/class/power_supply),
// or nullopt when it holds none.
std::optional<float> BatteryLevelUnder(const std::string& power_supply_folder);

}  // namespace engine::platform
