/*
 * Reads ad settings from JSON, compares the device with their thresholds and sets the ad switches
 * in AdState accordingly. GetJson parses and stores the settings, then CheckDevice finds the
 * entries for the running system and RunTests tries memory, graphics and battery on each. A test
 * that fires reports its event and hands its flags to SetAdsControl, which may copy a whole block
 * of switches. ApplyLowMemorySettings is a separate route that uses the stored settings without
 * any threshold. Parsing errors are thrown as DeviceSettingsError, and only GetJsonText catches
 * them here.
 */
#include "ads/device_settings_manager.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ads/ad_state.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/log.h"
#include "engine/platform/json_text.h"
#include "engine/scene_file/field_reader.h"
#include "services/device_facts.h"

namespace {

using nlohmann::json;

// The position in this table is the numeric value of the AndroidOS enumerator, because EnumOf
// casts the index. A new version must be added at the same place here, in kAndroidName and in the
// enum, and the bound 12 in the two Android name functions must grow with it.
constexpr const char* kAndroidEnum[] = {"Any",         "Android_5_0", "Android_5_1", "Android_6_0",
                                        "Android_7_0", "Android_7_1", "Android_8_0", "Android_8_1",
                                        "Android_9_0", "Android_10",  "Android_11",  "Android_12"};
// These texts are searched for inside the operating system string of the device, so their spelling
// decides which entries match.
constexpr const char* kAndroidName[] = {"",
                                        "Android OS 5.0",
                                        "Android OS 5.1",
                                        "Android OS 6.0",
                                        "Android OS 7.0",
                                        "Android OS 7.1",
                                        "Android OS 8.0",
                                        "Android OS 8.1",
                                        "Android OS 9.0",
                                        "Android OS 10",
                                        "Android OS 11",
                                        "Android OS 12"};
constexpr const char* kPlatformNames[] = {"Android", "Ios"};
// Tied to kIosName and the IOSOS enum by position, in the same way as the Android tables; the
// bound in the iOS name functions is 6.
constexpr const char* kIosEnum[] = {"Any", "IOS_11", "IOS_12", "IOS_13", "IOS_14", "IOS_15"};
constexpr const char* kIosName[] = {
    "", "iPhone OS 11", "iPhone OS 12", "iPhone OS 13", "iPhone OS 14", "iPhone OS 15"};

// Gives the enumerator whose value is the index of the matching name: "Android_10" is at index 9
// and becomes the AndroidOS with value 9. The match is exact, and a value that is no string or not
// in the table throws instead of falling back to a default.
template <class E, size_t N>
E EnumOf(const json& j, const char* const (&names)[N], const char* what) {
  if (!j.is_string()) throw DeviceSettingsError(std::string(what) + " must be a name");
  const std::string s = j.get<std::string>();
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<E>(i);
  throw DeviceSettingsError(std::string(what) + " \"" + s + "\" is not a known name");
}

// `j[key]` into a number field within [lo, hi]: a number outside it (or of the wrong kind) is
// an error naming the field, never cut or wrapped.
template <class T>
void GetIn(const json& j, const char* key, T& out, T lo, T hi) {
  std::string why;
  if (!engine::platform::ReadJsonNumber(j, key, out, lo, hi, &why)) throw DeviceSettingsError(why);
}

// Numbers go through GetIn with the full range of their type, so a value that does not fit is
// refused. Bools and other types are converted by the JSON library, whose exception is turned into
// one naming the key.
template <class T>
void Get(const json& j, const char* key, T& out) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    // lowest() and not min(), because for floating-point types min() is the smallest positive
    // value and negative numbers would be refused.
    GetIn(j, key, out, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max());
  } else {
    auto it = j.find(key);
    // An absent or null key keeps what the caller's struct already holds, so the defaults come
    // from the struct.
    if (it == j.end() || it->is_null()) return;
    try {
      out = it->get<T>();
    } catch (const json::exception&) {
      throw DeviceSettingsError(std::string("\"") + key + "\" has the wrong type");
    }
  }
}

const json& Object(const json& j, const char* what) {
  if (!j.is_object()) throw DeviceSettingsError(std::string(what) + " must be an object");
  return j;
}

DeviceLowMemorySettings ReadLow(const json& j, const char* key) {
  DeviceLowMemorySettings s;
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return s;
  Object(*it, key);
  Get(*it, "lowEndDevice", s.lowEndDevice);
  Get(*it, "limitAds", s.limitAds);
  return s;
}

// Absent and empty differ here. Without the block the result is nullopt and the code that applies
// it changes no switch; an empty object gives a control made of defaults, and all eight of them
// are copied later.
std::optional<AdsControl> ReadControl(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  Object(*it, key);
  AdsControl c;
  Get(*it, "banner", c.banner);
  Get(*it, "adaptiveBanner", c.adaptiveBanner);
  Get(*it, "native", c.native);
  Get(*it, "staticAd", c.staticAd);
  Get(*it, "interstitialAd", c.interstitialAd);
  Get(*it, "RewardedAd", c.RewardedAd);
  Get(*it, "RewardedInterstitialAd", c.RewardedInterstitialAd);
  Get(*it, "appOpenAd", c.appOpenAd);
  return c;
}

DeviceHardwareSettings ReadEntryHardware(const json& entry) {
  DeviceHardwareSettings hw;
  if (auto it = entry.find("deviceHardware"); it != entry.end() && !it->is_null()) {
    Object(*it, "deviceHardware");
    using Mb = decltype(hw.threshold_SystemMemory);
    using Gb = decltype(hw.threshold_GraphicsMemory);
    using Pc = decltype(hw.threshold_BatteryLevel);
    // The limits are cast to the field's own type because GetIn deduces one T from the field and
    // both bounds. The upper limit, 1 << 24, is 16777216.
    GetIn(*it, "threshold_SystemMemory", hw.threshold_SystemMemory, Mb{0}, static_cast<Mb>(1 << 24));
    hw.onLowMemorySettings = ReadLow(*it, "onLowMemorySettings");
    GetIn(*it, "threshold_GraphicsMemory", hw.threshold_GraphicsMemory, Gb{0}, static_cast<Gb>(1 << 24));
    hw.onlowGraphicsMemorySettings = ReadLow(*it, "onlowGraphicsMemorySettings");
    GetIn(*it, "threshold_BatteryLevel", hw.threshold_BatteryLevel, Pc{0}, Pc{100});
    hw.onLowBatterySettings = ReadLow(*it, "onLowBatterySettings");
  }
  // The entry's own battery threshold (20 when absent) replaces the one inside deviceHardware.
  int battery = 20;
  GetIn(entry, "threshold_BatteryLevel", battery, 0, 100);
  // A 50 inside deviceHardware with no threshold beside it therefore ends as 20. The inner number
  // is still checked, so a 150 there fails the parse even though it would have been replaced.
  hw.threshold_BatteryLevel = battery;
  return hw;
}

// One bad entry throws and gives up the whole list; nothing is skipped. Entries keep their order
// from the file, which is the order CheckDevice tries them in.
template <class Device, class E, size_t N>
std::vector<Device> ReadList(const json& j, const char* key, const char* const (&names)[N]) {
  std::vector<Device> out;
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return out;
  if (!it->is_array()) throw DeviceSettingsError(std::string(key) + " must be a list");
  for (const json& entry : *it) {
    Object(entry, key);
    Device d;
    // The key must be tested first, as operator[] on a const object requires it to exist. Only a
    // missing "os" means Any; a null one is not a string and throws.
    d.os = entry.contains("os") ? EnumOf<E>(entry["os"], names, "os") : E::Any;
    d.deviceHardware = ReadEntryHardware(entry);
    out.push_back(d);
  }
  return out;
}

json LowToJson(const DeviceLowMemorySettings& s) {
  return {{"lowEndDevice", s.lowEndDevice}, {"limitAds", s.limitAds}};
}
// The keys must stay the ones ReadControl looks up, otherwise a written switch would come back as
// its default.
json ControlToJson(const AdsControl& c) {
  return {{"banner", c.banner},
          {"adaptiveBanner", c.adaptiveBanner},
          {"native", c.native},
          {"staticAd", c.staticAd},
          {"interstitialAd", c.interstitialAd},
          {"RewardedAd", c.RewardedAd},
          {"RewardedInterstitialAd", c.RewardedInterstitialAd},
          {"appOpenAd", c.appOpenAd}};
}
json EntryToJson(const std::string& os, const DeviceHardwareSettings& hw) {
  json h = {{"threshold_SystemMemory", hw.threshold_SystemMemory},
            {"onLowMemorySettings", LowToJson(hw.onLowMemorySettings)},
            {"threshold_GraphicsMemory", hw.threshold_GraphicsMemory},
            {"onlowGraphicsMemorySettings", LowToJson(hw.onlowGraphicsMemorySettings)},
            {"threshold_BatteryLevel", hw.threshold_BatteryLevel},
            {"onLowBatterySettings", LowToJson(hw.onLowBatterySettings)}};
  // The battery threshold is written a second time at entry level because ReadEntryHardware takes
  // the outer one; without it a saved 35 would read back as 20.
  return {{"os", os}, {"deviceHardware", h}, {"threshold_BatteryLevel", hw.threshold_BatteryLevel}};
}

// Overwrites all eight switches and merges nothing, so when two blocks are applied the later one
// wins entirely, including fields its JSON left out.
void CopyControl(const AdsControl& c) {
  AdState::Get().showBannerAd = c.banner;
  AdState::Get().showAdaptiveBannerAd = c.adaptiveBanner;
  AdState::Get().showNativeBannerAd = c.native;
  AdState::Get().showStaticAd = c.staticAd;
  AdState::Get().showInterstitialAd = c.interstitialAd;
  AdState::Get().showRewardedAd = c.RewardedAd;
  AdState::Get().showRewardedInterstitialAd = c.RewardedInterstitialAd;
  AdState::Get().showAppOpenAd = c.appOpenAd;
}

// Stream output drops trailing zeros, so 0.15 becomes "0.15", where std::to_string would give
// "0.150000".
std::string FractionText(float f) {
  std::ostringstream s;
  s << f;
  return s.str();
}

}  // namespace

// Has three outcomes: nullopt for blank text or a JSON null, a thrown DeviceSettingsError for
// anything malformed, and otherwise complete settings. Callers must handle all three.
std::optional<DeviceSettings> ParseDeviceSettings(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  std::string why;
  json j = engine::platform::ParseJsonText(text, &why);
  if (j.is_discarded()) throw DeviceSettingsError("the device settings are not valid JSON: " + why);
  if (j.is_null()) return std::nullopt;
  Object(j, "the device settings");
  DeviceSettings s;
  s.platform =
      EnumOf<DeviceType>(j.contains("platform") ? j["platform"] : json(""), kPlatformNames, "platform");
  s.androidSettings = ReadList<AndroidDevice, AndroidOS>(j, "androidSettings", kAndroidEnum);
  s.iosSettings = ReadList<IOSDevice, IOSOS>(j, "iosSettings", kIosEnum);
  s.lowEndDeviceSettings = ReadControl(j, "lowEndDeviceSettings");
  s.limitadsettings = ReadControl(j, "limitadsettings");
  s.lowMemorySettings = ReadControl(j, "lowMemorySettings");
  return s;
}

std::string DeviceSettingsToJson(const DeviceSettings& s) {
  json j;
  j["platform"] = s.platform == DeviceType::Ios ? "Ios" : "Android";
  // Set to an array up front so that an empty list is written as [] and not left out.
  j["androidSettings"] = json::array();
  for (const AndroidDevice& d : s.androidSettings)
    j["androidSettings"].push_back(
        EntryToJson(DeviceSettingsManager::AndroidOSEnumName(d.os), d.deviceHardware));
  j["iosSettings"] = json::array();
  for (const IOSDevice& d : s.iosSettings)
    j["iosSettings"].push_back(EntryToJson(DeviceSettingsManager::IOSOSEnumName(d.os), d.deviceHardware));
  // An absent block is left out of the text, so it reads back as nullopt and not as a block of
  // defaults.
  if (s.lowEndDeviceSettings) j["lowEndDeviceSettings"] = ControlToJson(*s.lowEndDeviceSettings);
  if (s.limitadsettings) j["limitadsettings"] = ControlToJson(*s.limitadsettings);
  if (s.lowMemorySettings) j["lowMemorySettings"] = ControlToJson(*s.lowMemorySettings);
  return j.dump();
}

std::string DeviceSettingsManager::GetAndroidOSName(AndroidOS device) {
  const int i = static_cast<int>(device);
  return i >= 0 && i < 12 ? kAndroidName[i] : "";
}
std::string DeviceSettingsManager::GetIOSOSName(IOSOS device) {
  const int i = static_cast<int>(device);
  return i >= 0 && i < 6 ? kIosName[i] : "";
}
// A value outside the table becomes "Any", which keeps the written text readable for EnumOf.
std::string DeviceSettingsManager::AndroidOSEnumName(AndroidOS os) {
  const int i = static_cast<int>(os);
  return i >= 0 && i < 12 ? kAndroidEnum[i] : "Any";
}
std::string DeviceSettingsManager::IOSOSEnumName(IOSOS os) {
  const int i = static_cast<int>(os);
  return i >= 0 && i < 6 ? kIosEnum[i] : "Any";
}

// An installed report function replaces the analytics manager; with neither present the event is
// dropped.
void DeviceSettingsManager::Report(const std::string& name) {
  if (report) {
    report(name);
    return;
  }
  if (VeltromaAnalysisManager* analytics = VeltromaAnalysisManager::Instance.get())
    analytics->sendRemoteConfigDeviceAnalytics(name);
}

void DeviceSettingsManager::GetJson(const std::string& json_text) {
  // Parsing finishes before anything is stored. If it throws, the error reaches the caller and the
  // earlier settings stay; blank text also leaves them and starts no check.
  std::optional<DeviceSettings> parsed = ParseDeviceSettings(json_text);
  if (!parsed) return;
  deviceSettings = std::move(parsed);
  CheckDevice();
}

// Runs all three tests regardless of each other and returns whether any fired. The order matters:
// each firing test overwrites the two AdState flags, so battery has the last word over graphics,
// and graphics over memory. Equality counts as low on Android but not on iOS: with a threshold of
// 2048, a device reporting 2048 fires only on Android.
bool DeviceSettingsManager::RunTests(const DeviceHardwareSettings& hw, const std::string& name, bool ios) {
  const services::DeviceFacts facts = services::CurrentDeviceFacts();
  bool fired = false;
  // A reading of 0 means the platform could not tell (no renderer yet, no system figure): an
  // unknown size is not a small one.
  const bool low_ram =
      facts.system_memory_mb > 0 && (ios ? facts.system_memory_mb < hw.threshold_SystemMemory
                                         : facts.system_memory_mb <= hw.threshold_SystemMemory);
  if (low_ram) {
    engine::Log("========== " + name + " Has low Ram than threshold =============");
    Report("LOW_RAM_OS_" + name + "_RAM_" + std::to_string(facts.system_memory_mb));
    SetAdsControl(hw.onLowMemorySettings);
    fired = true;
  }
  const bool low_graphics =
      facts.graphics_memory_mb > 0 && (ios ? facts.graphics_memory_mb < hw.threshold_GraphicsMemory
                                           : facts.graphics_memory_mb <= hw.threshold_GraphicsMemory);
  if (low_graphics) {
    engine::Log("========== " + name + " Has low Graphics than threshold =============");
    Report("LOW_GRAPHICS_OS_" + name + "_GRAPHICS_MEMORY_" + std::to_string(facts.graphics_memory_mb));
    SetAdsControl(hw.onlowGraphicsMemorySettings);
    fired = true;
  }
  // The threshold is a percentage and the level a fraction: 20 is compared as 0.2, so 0.15 fires
  // and 0.25 does not. Unlike the memory sizes, a reading of 0 counts as low.
  if (static_cast<double>(facts.battery_level) <= static_cast<double>(hw.threshold_BatteryLevel) / 100.0) {
    engine::Log("========== " + name + " Has low Battery than threshold =============");
    Report("LOW_BATTERY_OS_" + name + "_BATTERY_" + FractionText(facts.battery_level));
    SetAdsControl(hw.onLowBatterySettings);
    fired = true;
  }
  return fired;
}

// Works in two passes over the list of the configured platform: first the entries whose system
// name occurs in the device's, then the Any entries. The second pass runs unless a test fired in
// the first, so a device that matched by version but passed its tests is still checked against
// Any.
void DeviceSettingsManager::CheckDevice() {
  if (!deviceSettings) return;
  const std::string os = services::CurrentDeviceFacts().operating_system;
  bool matched = false;
  if (deviceSettings->platform == DeviceType::Android) {
    const auto& list = deviceSettings->androidSettings;
    if (list.empty()) return;
    for (const AndroidDevice& d : list) {
      const std::string name = GetAndroidOSName(d.os);
      // An empty name must be ruled out before the search, because find() locates an empty string
      // in every text.
      if (name.empty() || os.find(name) == std::string::npos) continue;
      engine::Log("========== " + name + " Detected =============");
      currentAndroidDevice = d;
      // RunTests stands left of the || so that it runs for each matching entry; the other way
      // round, one fired test would skip the tests of later entries.
      matched = RunTests(d.deviceHardware, name, false) || matched;
    }
    if (matched) return;
    for (const AndroidDevice& d : list) {
      if (d.os != AndroidOS::Any) continue;
      // Replaces the entry kept by the first pass, so a later low-memory report names Any.
      currentAndroidDevice = d;
      RunTests(d.deviceHardware, "Any", false);
    }
  } else {
    const auto& list = deviceSettings->iosSettings;
    if (list.empty()) return;
    for (const IOSDevice& d : list) {
      const std::string name = GetIOSOSName(d.os);
      if (name.empty() || os.find(name) == std::string::npos) continue;
      engine::Log("========== " + name + " Detected =============");
      currentIosDevice = d;
      // Events carry the enum name here, such as "LOW_BATTERY_OS_IOS_13_BATTERY_0.15", while the
      // Android branch passes the display name, such as "Android OS 10".
      matched = RunTests(d.deviceHardware, IOSOSEnumName(d.os), true) || matched;
    }
    if (matched) return;
    for (const IOSDevice& d : list) {
      if (d.os != IOSOS::Any) continue;
      currentIosDevice = d;
      RunTests(d.deviceHardware, "Any", true);
    }
  }
}

// The flags are set even when no settings are stored; only the switch blocks depend on them. With
// both flags on and both blocks present, limitadsettings is copied second and decides all eight
// switches.
void DeviceSettingsManager::SetAdsControl(const DeviceLowMemorySettings& settings) {
  AdState::Get().isLowEndDevice = settings.lowEndDevice;
  AdState::Get().limitAds = settings.limitAds;
  if (!deviceSettings) return;
  if (AdState::Get().isLowEndDevice && deviceSettings->lowEndDeviceSettings)
    CopyControl(*deviceSettings->lowEndDeviceSettings);
  if (AdState::Get().limitAds && deviceSettings->limitadsettings)
    CopyControl(*deviceSettings->limitadsettings);
}

void DeviceSettingsManager::ApplyLowMemorySettings() {
  if (!deviceSettings || !deviceSettings->lowMemorySettings) return;
  CopyControl(*deviceSettings->lowMemorySettings);
  // Needs an Android entry chosen by CheckDevice; on iOS settings alone the switches change
  // without an event.
  if (currentAndroidDevice) Report("LOW_MEMORY_OS_" + AndroidOSEnumName(currentAndroidDevice->os));
}

// Builds, logs and returns the text without storing it anywhere; deviceSettings is not touched.
std::string DeviceSettingsManager::SaveJson(const DeviceSettings& settings) {
  const std::string text = DeviceSettingsToJson(settings);
  engine::Log("Json String: " + text);
  return text;
}

void DeviceSettingsManager::GetJsonText(std::string json_text) {
  try {
    std::optional<DeviceSettings> parsed = ParseDeviceSettings(json_text);
    // Logs the parsed settings written out again, not the input, so defaults that were filled in
    // show up. Unlike GetJson, this neither stores the settings nor checks the device.
    engine::Log("Device settings are: " + (parsed ? DeviceSettingsToJson(*parsed) : std::string("null")));
  } catch (const DeviceSettingsError& e) {
    engine::LogError(std::string("Device settings cannot be read: ") + e.what());
  }
}
