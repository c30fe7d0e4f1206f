/*
 * Logs the tracking answer, sends it as one analytics event, and registers that operation under a
 * text name.
 */
#include "analytics/app_tracking.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/scene_file/field_reader.h"
#include "services/analytics/analytics_services.h"

void AppTrackingConsent::SendAppTracking(const std::string& condition) {
  const std::string& version = engine::platform::Application().version;
  // Only the log line is cut to 64 characters, and shorter or empty text passes unchanged; the
  // event carries the full condition.
  engine::Log("Analytics: AppTracking (" + version + " = " + condition.substr(0, 64) + ")");
  const auto result = services::analytics::BuiltIn().CustomEvent("AppTracking", {{version, condition}});
  // A failed send is logged and not retried.
  if (result != services::analytics::AnalyticsResult::Ok)
    engine::Log("Built-in analytics event \"AppTracking\" answered " +
                std::to_string(static_cast<int>(result)));
}

void RegisterAppTrackingType() {
  engine::scene_file::RegisterComponent<AppTrackingConsent>().Op("SendAppTracking",
                                                                 &AppTrackingConsent::SendAppTracking);
}
