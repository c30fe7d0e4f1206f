// Per-device ad limits: one JSON record (shipped as the controller's default, replaceable by a
// remote value) with per-operating-system-version entries and their memory, graphics-memory and
// battery thresholds. Classification matches the device against it once, when the ads SDK is
// about to start, and sets AdState's low-end and limited flags and its eight format switches;
// a later low-memory warning applies a third set of switches.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

enum class DeviceType : int { Android = 0, Ios = 1 };
enum class AndroidOS : int {
  Any = 0,
  Android_5_0,
  Android_5_1,
  Android_6_0,
  Android_7_0,
  Android_7_1,
  Android_8_0,
  Android_8_1,
  Android_9_0,
  Android_10,
  Android_11,
  Android_12
};
enum class IOSOS : int { Any = 0, IOS_11, IOS_12, IOS_13, IOS_14, IOS_15 };

struct DeviceLowMemorySettings {
  bool lowEndDevice = false;
  bool limitAds = false;
};

struct AdsControl {
  bool banner = false, adaptiveBanner = false, native = false, staticAd = false, interstitialAd = false,
       RewardedAd = false, RewardedInterstitialAd = false, appOpenAd = false;
};

struct DeviceHardwareSettings {
  int threshold_SystemMemory = 2048;  // MB
  DeviceLowMemorySettings onLowMemorySettings;
  int threshold_GraphicsMemory = 512;  // MB
  DeviceLowMemorySettings onlowGraphicsMemorySettings;
  int threshold_BatteryLevel = 0;  // percent
  DeviceLowMemorySettings onLowBatterySettings;
};

struct AndroidDevice {
  AndroidOS os = AndroidOS::Any;
  DeviceHardwareSettings deviceHardware;
};
struct IOSDevice {
  IOSOS os = IOSOS::Any;
  DeviceHardwareSettings deviceHardware;
};

// The parsed record.
struct DeviceSettings {
  DeviceType platform = DeviceType::Android;
  std::vector<AndroidDevice> androidSettings;
  std::vector<IOSDevice> iosSettings;
  std::optional<AdsControl> lowEndDeviceSettings;
  std::optional<AdsControl> limitadsettings;
  std::optional<AdsControl> lowMemorySettings;
};

// A device-settings text that cannot be read: not JSON, a member of the wrong type, or a
// platform or os name that is not one of the enum names.
struct DeviceSettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses the record; nullopt for an empty result (empty text or null); throws DeviceSettingsError.
std::optional<DeviceSettings> ParseDeviceSettings(const std::string& json);
std::string DeviceSettingsToJson(const DeviceSettings& settings);

class DeviceSettingsManager : public engine::Behaviour {
  SW_COMPONENT(DeviceSettingsManager)

  std::optional<DeviceSettings> deviceSettings;
  std::optional<AndroidDevice> currentAndroidDevice;
  std::optional<IOSDevice> currentIosDevice;

  // Parse then CheckDevice; throws DeviceSettingsError (the caller logs it).
  void GetJson(const std::string& json);
  void CheckDevice();
  void SetAdsControl(const DeviceLowMemorySettings& settings);
  void ApplyLowMemorySettings();
  static std::string GetAndroidOSName(AndroidOS device);
  static std::string GetIOSOSName(IOSOS device);
  static std::string AndroidOSEnumName(AndroidOS os);
  static std::string IOSOSEnumName(IOSOS os);
  std::string SaveJson(const DeviceSettings& settings);
  // Designer tool: parses and logs the result; a text that cannot be read logs one error.
  void GetJsonText(std::string json);

  // Where the report names go; by default the analytics manager's device report.
  std::function<void(const std::string&)> report;

  template <class V>
  void Fields(V&) {}

 private:
  void Report(const std::string& name);
  bool RunTests(const DeviceHardwareSettings& hw, const std::string& name, bool ios);
};
