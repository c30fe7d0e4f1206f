/*
 * Resets static members and the unsaved-revenue mark; a live manager and `Instance` are left
 * untouched.
 */
#include "analytics/reset_for_tests.h"

#include "analytics/paid_ad_analytics.h"
#include "analytics/veltroma_analysis_manager.h"

namespace analytics {

void ResetForTests() {
  VeltromaAnalysisManager::isFirstTime = true;
  VeltromaAnalysisManager::sendAdPaidEvents = nullptr;
  ForgetUnsavedRevenueCaches();
}

}  // namespace analytics
