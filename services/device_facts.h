// Device facts for the ad layer's per-device limits, and the platform's low-memory warning.
// The facts come from the engine's device layer; the warning is raised when the system's
// available memory falls under a floor (read from /proc/meminfo, polled by the program) or
// on demand (RaiseLowMemoryWarning: a script's call, a test).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace services {

struct DeviceFacts {
  std::string operating_system;  // the operating-system description
  int system_memory_mb = 0;
  int graphics_memory_mb = 0;
  float battery_level = 1.0f;  // 0 to 1
};
DeviceFacts CurrentDeviceFacts();

// Subscribers run on the main thread, in subscription order; the id unsubscribes.
int SubscribeLowMemory(std::function<void()> listener);
void UnsubscribeLowMemory(int id);
// Tells every subscriber now.
void RaiseLowMemoryWarning();
// Raises the warning when `available_mb` is under the floor and was not under it at the
// previous poll (a falling edge, so a machine that stays low warns once).
void PollMemory(std::optional<int> available_mb);
// The MemAvailable figure of a /proc/meminfo text, in MB.
std::optional<int> AvailableMemoryMb(const std::string& meminfo);
// Reads /proc/meminfo; nullopt where the system has none.
std::optional<int> ReadAvailableMemoryMb();
constexpr int kLowMemoryFloorMb = 200;

}  // namespace services
