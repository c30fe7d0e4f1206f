/*
 * Writes progress lines only while showLogs is set, and prefers the scene's analytics manager to
 * the shared instance.
 */
#include "ads/ad_settings.h"

#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/log.h"

void AdSettings::Progress(const std::string& line) const {
  if (showLogs) engine::Log(line);
}

VeltromaAnalysisManager* AdSettings::Analytics() const {
  if (VeltromaAnalysisManager* m = analyticsHandler.get()) return m;
  return VeltromaAnalysisManager::Instance.get();
}
