// The device settings' reader (the shipped default or the remote "DeviceSettingsJson" value) on
// any text: no crash or sanitizer report, a refused text is one DeviceSettingsError, and an
// accepted record written and read back writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ads/device_settings_manager.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::SetLogEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<DeviceSettings> settings;
  try {
    settings = ParseDeviceSettings(text);
  } catch (const DeviceSettingsError& e) {
    if (std::string(e.what()).empty()) std::abort();
    return 0;
  }
  if (!settings) return 0;
  const std::string written = DeviceSettingsToJson(*settings);
  std::optional<DeviceSettings> again;
  try {
    again = ParseDeviceSettings(written);
  } catch (const DeviceSettingsError&) {
    std::abort();
  }
  if (!again || DeviceSettingsToJson(*again) != written) std::abort();
  return 0;
}
