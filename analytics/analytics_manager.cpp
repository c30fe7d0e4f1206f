/*
 * Registers the facade's operations by text name, so they can be looked up and called by name as
 * well as from C++.
 */
#include "analytics/analytics_manager.h"

#include "engine/scene_file/field_reader.h"
#include "engine/scene_file/reflect.h"

void RegisterAnalyticsManagerType() {
  using A = AnalyticsManager;
  // The list holds operations with no parameter or one; those with two or three, such as
  // LevelStatus and rewarded_watch, are left out and stay reachable from C++ alone. When a method
  // is renamed, keep its text, because callers by name look it up by that text.
  engine::scene_file::RegisterComponent<A>()
      .Op("MoreGamesQuit", &A::MoreGamesQuit)
      .Op("MoreGamesCancel", &A::MoreGamesCancel)
      .Op("MoreGamesMore", &A::MoreGamesMore)
      .Op("PrivacyPolicyConsentYes", &A::PrivacyPolicyConsentYes)
      .Op("PrivacyPolicyConsentNo", &A::PrivacyPolicyConsentNo)
      .Op("PrivacyPolicyDocumentReading", &A::PrivacyPolicyDocumentReading)
      .Op("HouseAdsNameEvent", &A::HouseAdsNameEvent)
      .Op("otherads", &A::otherads)
      .Op("adsServed", &A::adsServed)
      .Op("currentVersion", &A::currentVersion)
      .Op("GameStartStatus", &A::GameStartStatus)
      .Op("InternetConnection", &A::InternetConnection)
      .Op("characterUnlock", &A::characterUnlock)
      .Op("userTimeSpent", &A::userTimeSpent)
      .Op("rateus", &A::rateus)
      .Op("moregames", &A::moregames)
      .Op("AdsLoadStatus", &A::AdsLoadStatus)
      .Op("InHouseLoadStatus", &A::InHouseLoadStatus)
      .Op("languageSelect", &A::languageSelect)
      .Op("MatchesWon", &A::MatchesWon)
      .Op("MatchesLoss", &A::MatchesLoss)
      .Op("crossPromotionAnalysis", &A::crossPromotionAnalysis);
}
