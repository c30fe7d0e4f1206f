/*
 * Copies device facts from the engine and tells listeners when memory runs low. A caller passes
 * the result of ReadAvailableMemoryMb to PollMemory, which raises the warning only on the change
 * from enough to low.
 */
#include "services/device_facts.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/platform/device.h"

namespace services {
namespace {

std::vector<std::pair<int, std::function<void()>>> g_listeners;  // main thread only
int g_next_id = 1;
bool g_was_low = false;

}  // namespace

DeviceFacts CurrentDeviceFacts() {
  const engine::platform::DeviceInfo d = engine::platform::Device();
  return {d.operating_system, d.system_memory_mb, d.graphics_memory_mb, d.battery_level};
}

int SubscribeLowMemory(std::function<void()> listener) {
  // Ids count up and are not reused, so a stale id removes nobody else.
  g_listeners.emplace_back(g_next_id, std::move(listener));
  return g_next_id++;
}

void UnsubscribeLowMemory(int id) {
  for (auto it = g_listeners.begin(); it != g_listeners.end(); ++it)
    if (it->first == id) {
      g_listeners.erase(it);
      return;
    }
}

void RaiseLowMemoryWarning() {
  // A listener may unsubscribe itself (or others) while it runs.
  const auto listeners = g_listeners;
  // Walks the copy but checks the live list before each call: a listener removed meanwhile is
  // skipped, and one added meanwhile waits for the next warning.
  for (const auto& [id, fn] : listeners) {
    bool still = false;
    for (const auto& l : g_listeners) still = still || l.first == id;
    if (still && fn) fn();
  }
}

void PollMemory(std::optional<int> available_mb) {
  // An unknown reading leaves the remembered state as it was.
  if (!available_mb) return;
  // With the floor at 200, readings of 250, 180, 150, 220, 190 warn at 180 and 190.
  const bool low = *available_mb < kLowMemoryFloorMb;
  if (low && !g_was_low) RaiseLowMemoryWarning();
  g_was_low = low;
}

std::optional<int> AvailableMemoryMb(const std::string& meminfo) {
  std::istringstream in(meminfo);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    char* end = nullptr;
    // 13 is the length of "MemAvailable:"; strtoll skips the spaces after it. A figure of 2048000
    // kB yields 2000.
    const long long kb = std::strtoll(line.c_str() + 13, &end, 10);
    if (end == line.c_str() + 13 || kb < 0) return std::nullopt;
    return static_cast<int>(kb / 1024);
  }
  return std::nullopt;
}

std::optional<int> ReadAvailableMemoryMb() {
  std::ifstream f("/proc/meminfo");
  if (!f) return std::nullopt;
  std::stringstream s;
  s << f.rdbuf();
  return AvailableMemoryMb(s.str());
}

}  // namespace services
