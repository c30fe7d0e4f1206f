#include "analytics/veltroma_analysis_manager.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"

namespace {
// Every live manager in creation order; the last one is the instance. Main thread only.
std::vector<engine::Ref<VeltromaAnalysisManager>> g_managers;
}  // namespace

// ---- 1. instance

VeltromaAnalysisManager* VeltromaAnalysisManager::Instance() {
  while (!g_managers.empty() && !g_managers.back()) g_managers.pop_back();
  return g_managers.empty() ? nullptr : g_managers.back().get();
}

void VeltromaAnalysisManager::OnCreate() { g_managers.emplace_back(this); }

void VeltromaAnalysisManager::OnDestroy() {
  std::erase_if(g_managers,
                [this](const engine::Ref<VeltromaAnalysisManager>& m) { return !m || m.get() == this; });
}

// ---- 2. ad layer

void VeltromaAnalysisManager::sendRemoteConfigAnalytics(std::string) {}

void VeltromaAnalysisManager::sendRemoteConfigDeviceAnalytics(std::string) {}

void VeltromaAnalysisManager::DeviceSettings(std::string Analysis) {
  engine::Log("Analytics: Device_Settings (Type = " + Analysis + ")");
}

void VeltromaAnalysisManager::checkGraphicMemory(std::string deviceModel, std::string DeviceGraphicsMemory) {
  engine::Log("Analytics: Graphic_Memory (Device_Info_Memory = " + deviceModel + "_" + DeviceGraphicsMemory +
              ")");
}

void RegisterAnalyticsTypes() {
  engine::scene_file::RegisterComponent<VeltromaAnalysisManager>()
      .Op("sendRemoteConfigAnalytics", &VeltromaAnalysisManager::sendRemoteConfigAnalytics)
      .Op("sendRemoteConfigDeviceAnalytics", &VeltromaAnalysisManager::sendRemoteConfigDeviceAnalytics)
      .Op("DeviceSettings", &VeltromaAnalysisManager::DeviceSettings);
}
