// The analytics manager the ad controller holds and the game's screens report through.
//
// Sections (extend each in place):
//   1. instance       the most recently created manager is the one everybody reaches
//   2. ad layer       the reports the ad controller makes while it comes up
// The two analytics services it will route to are not part of this file yet.
#pragma once

#include <string>

#include "engine/core/behaviour.h"

class VeltromaAnalysisManager : public engine::Behaviour {
  SW_COMPONENT(VeltromaAnalysisManager)

  // ---- 1. instance
  // The most recently created manager that still exists, or null.
  static VeltromaAnalysisManager* Instance();
  void OnCreate() override;
  void OnDestroy() override;

  // ---- 2. ad layer
  // Remote-configuration and device-settings reports: the name is accepted and nothing is sent.
  void sendRemoteConfigAnalytics(std::string eventName);
  void sendRemoteConfigDeviceAnalytics(std::string eventName);
  // The device-setting mode after start-up ("NONE", "TrimMemory", ...): event "Device_Settings".
  void DeviceSettings(std::string Analysis);
  // A device's model and graphics memory: event "Graphic_Memory".
  void checkGraphicMemory(std::string deviceModel, std::string DeviceGraphicsMemory);

  template <class V>
  void Fields(V&) {}
};

void RegisterAnalyticsTypes();
