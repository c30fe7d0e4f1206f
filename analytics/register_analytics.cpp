/*
 * Hands the analytics behaviours to the scene-file layer, which needs to know a component type
 * before scenes can use it.
 */
#include "analytics/register_analytics.h"

#include "analytics/ads_events.h"
#include "analytics/analytics_manager.h"
#include "analytics/app_tracking.h"
#include "analytics/find_ads_plugin_folder.h"
#include "analytics/log_events.h"
#include "analytics/resources_texture_optimization.h"
#include "analytics/ui_bindings.h"
#include "analytics/veltroma_analysis_manager.h"
#include "analytics/veltroma_session_time_manager.h"
#include "engine/scene_file/field_reader.h"
#include "engine/scene_file/reflect.h"

void RegisterAnalyticsTypes() {
  RegisterAnalysisManagerType();
  RegisterSessionTimeManagerType();
  RegisterAnalyticsManagerType();
  RegisterAdsEventsType();
  RegisterAppTrackingType();
  RegisterUIBindingsType();
  // These three have no register function of their own called here, so they are registered
  // directly, with no operations attached by name.
  engine::scene_file::RegisterComponent<LogEvents>();
  engine::scene_file::RegisterComponent<ResourcesTextureOptimization>();
  engine::scene_file::RegisterComponent<FindAdsPluginFolder>();
}
