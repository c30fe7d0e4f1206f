// Device facts from sysfs, uname and sysconf; the identifier from the data folder.
#include "engine/platform/device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"

namespace engine::platform {
namespace {

// Gathers facts about the machine once and hands out copies completed with values that change. The
// first Device call reads model, system, processors, memory and identifier and caches them; later
// calls add the graphics values set from outside and a fresh battery level. An override replaces
// the whole result. One mutex guards all of this state, while the screen DPI is a separate atomic
// that needs no lock.
struct DeviceState {
  std::mutex mutex;
  std::optional<DeviceInfo> facts;  // read from the machine, battery aside
  std::optional<DeviceInfo> override_info;
  std::string graphics_name = "unknown";
  int graphics_memory_mb = 0;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

std::string Trim(std::string s) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t start = 0;
  while (start < s.size() && space(static_cast<unsigned char>(s[start]))) ++start;
  return s.substr(start);
}

// A missing file and a blank one both give an empty string, which callers treat as "not known".
std::string ReadTrimmed(const std::string& path) { return Trim(ReadTextFile(path).value_or("")); }

std::string ReadModel() {
  const std::string vendor = ReadTrimmed("/sys/class/dmi/id/sys_vendor");
  const std::string product = ReadTrimmed("/sys/class/dmi/id/product_name");
  // The vendor alone is not used: without a product name the result falls back to the machine
  // type, as in "PC (x86_64)".
  if (!product.empty()) return vendor.empty() ? product : vendor + " " + product;
  utsname u{};
  return std::string("PC (") + (uname(&u) == 0 ? u.machine : "unknown") + ")";
}

std::string ReadOperatingSystem() {
  utsname u{};
  std::string text = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
  std::string pretty = OsReleasePrettyName(ReadTextFile("/etc/os-release").value_or(""));
  if (pretty.empty()) pretty = OsReleasePrettyName(ReadTextFile("/usr/lib/os-release").value_or(""));
  return pretty.empty() ? text : text + ", " + pretty;
}

// Must accept what NewIdentifier makes, 32 hex digits; upper case passes too.
bool IsIdentifier(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string NewIdentifier() {
  std::random_device source;
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 8; ++i) {
    const unsigned int word = source();
    // Takes the low 16 bits of each word, lowest digit first: 0x12345678 adds "8765". Eight words
    // give the 32 characters IsIdentifier demands.
    for (int nibble = 0; nibble < 4; ++nibble) id += kHex[(word >> (nibble * 4)) & 0xF];
  }
  return id;
}

// The identifier kept in the data folder, made and stored on first need.
std::string LoadIdentifier() {
  const std::string path = JoinPath(PersistentDataPath(), "device_id");
  // Leftovers of a write that was cut off; the identifier file itself is always whole.
  RemoveStrayTemporaryFiles(path);
  if (FileExists(path)) {
    const std::string stored = ReadTrimmed(path);
    if (IsIdentifier(stored)) return stored;
    LogWarning("Device identifier file " + path + " is damaged; making a new identifier");
  }
  const std::string id = NewIdentifier();
  FileError error;
  if (!WriteFileAtomic(path, id + "\n", &error)) {
    LogWarning("Cannot store the device identifier in " + error.path + ": " + error.reason +
               "; it holds for this run only");
  }
  // Returned even if storing failed. The cached facts then keep it stable until ResetDeviceCache,
  // after which a different one would be made.
  return id;
}

DeviceInfo ReadFacts() {
  DeviceInfo info;
  info.model = ReadModel();
  info.operating_system = ReadOperatingSystem();
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure, so callers can rely on at least one processor.
  info.processor_count = cpus > 0 ? static_cast<int>(cpus) : 1;
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    // Widened before multiplying, since the byte count can exceed a 32-bit long: 4194304 pages of
    // 4096 bytes make 16384 MB.
    info.system_memory_mb = static_cast<int>(static_cast<long long>(pages) * page_size / (1024 * 1024));
  }
  info.unique_identifier = LoadIdentifier();
  return info;
}

}  // namespace

std::string OsReleasePrettyName(const std::string& os_release) {
  size_t pos = 0;
  while (pos < os_release.size()) {
    size_t end = os_release.find('\n', pos);
    if (end == std::string::npos) end = os_release.size();
    const std::string line = Trim(os_release.substr(pos, end - pos));
    pos = end + 1;
    // rfind at position 0 tests only the start of the line; the 12 below is the length of this
    // prefix.
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    // Strips one matching pair of quotes. The size check keeps a lone quote from counting as both
    // ends; escapes inside stay as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return "";
}

std::optional<float> BatteryLevelUnder(const std::string& power_supply_folder) {
  std::error_code ec;
  float total = 0.0f;
  int count = 0;
  // With the error code a missing folder yields an empty loop instead of an exception, and so
  // nullopt.
  for (const auto& entry : std::filesystem::directory_iterator(power_supply_folder, ec)) {
    const std::string folder = entry.path().string();
    if (ReadTrimmed(JoinPath(folder, "type")) != "Battery") continue;
    const std::string capacity = ReadTrimmed(JoinPath(folder, "capacity"));
    // At most three digits get through, so stoi can't throw; anything else skips this battery
    // instead of counting it as empty.
    if (capacity.empty() || capacity.size() > 3 ||
        capacity.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    total += std::min(100, std::stoi(capacity)) / 100.0f;
    ++count;
  }
  if (count == 0) return std::nullopt;
  // A plain average, not weighted by battery size: 80 and 40 percent give 0.6.
  return total / static_cast<float>(count);
}

DeviceInfo Device() {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.override_info) return *s.override_info;
  // Runs under the lock, file access included, so other callers wait for the first read. Nothing
  // ReadFacts calls may call back into Device, as the mutex is not recursive.
  if (!s.facts) s.facts = ReadFacts();
  DeviceInfo info = *s.facts;
  info.graphics_device_name = s.graphics_name;
  info.graphics_memory_mb = s.graphics_memory_mb;
  // A machine without a readable battery reports full charge.
  info.battery_level = BatteryLevelUnder("/sys/class/power_supply").value_or(1.0f);
  return info;
}

void SetGraphicsDevice(const std::string& name, int memory_mb) {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  s.graphics_name = name.empty() ? "unknown" : name;
  s.graphics_memory_mb = std::max(0, memory_mb);
}

void SetDeviceOverride(const std::optional<DeviceInfo>& info) {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  s.override_info = info;
}

// Leaves an override in place. The identifier is also loaded again, so a changed data folder takes
// effect at the next Device call.
void ResetDeviceCache() {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  s.facts.reset();
  s.graphics_name = "unknown";
  s.graphics_memory_mb = 0;
}

namespace {
std::atomic<float> g_screen_dpi{160.0f};
}  // namespace

float ScreenDpi() { return g_screen_dpi.load(); }
void SetScreenDpi(float dpi) {
  // Zero, negative, infinite and NaN values are ignored and the previous DPI stays, so readers can
  // divide by it.
  if (std::isfinite(dpi) && dpi > 0) g_screen_dpi = dpi;
}

}  // namespace engine::platform
