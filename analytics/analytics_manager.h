// A persistent analytics facade kept for the screens and plug-ins that call it. Every
// operation accepts its arguments and does nothing; the events the game really reports go
// through VeltromaAnalysisManager.
#pragma once

#include <cstdint>
#include <string>

#include "ui_toolkit/mono_singleton.h"

class AnalyticsManager : public GenericSingletonClass<AnalyticsManager> {
  SW_COMPONENT(AnalyticsManager)

  enum class rewardedstate : int32_t {
    FREE_COINS = 0,
    EXTRA_LIFE = 1,
    POWER_INCREASE = 2,
    HEALTH_INCREASE = 3,
    UNLOCK_LEVEL = 4,
    NO_VIDEO = 5,
    UNLOCK_PLAYER = 6,
    DOUBLE_COINS = 7
  };
  enum class levelState : int32_t {
    LEVEL_STARTED = 0,
    LEVEL_ENDED = 1,
    HIGH_LEVEL_STARTED = 2,
    HIGH_LEVEL_ENDED = 3,
    OTHER_MODES = 4
  };

  bool TimeSpentAnalytics = true;

  template <class V>
  void Fields(V& v) {
    v("TimeSpentAnalytics", TimeSpentAnalytics);
  }

  void MoreGamesQuit() {}
  void MoreGamesCancel() {}
  void MoreGamesMore() {}
  void PrivacyPolicyConsentYes() {}
  void PrivacyPolicyConsentNo() {}
  void PrivacyPolicyDocumentReading() {}
  void HouseAdsNameEvent(const std::string&) {}
  void HouseAds_SpecificGameEvent_Click(const std::string&, const std::string&) {}
  void otherads(int) {}
  void adsServed(const std::string&) {}
  void currentVersion() {}
  void GameStartStatus() {}
  void InternetConnection(bool) {}
  void characterUnlock(int) {}
  void characterDeath(int, int) {}
  void miniEvents(const std::string&, const std::string&) {}
  void userTimeSpent() {}
  void rewarded_watch(rewardedstate, int, int) {}
  void LevelStatus(levelState, int) {}
  void rateus() {}
  void moregames() {}
  void AdsLoadStatus(const std::string&) {}
  void InHouseLoadStatus(const std::string&) {}
  void languageSelect(const std::string&) {}
  void AutoFire(const std::string&, bool) {}
  void MatchesWon() {}
  void MatchesLoss() {}
  void crossPromotionAnalysis(const std::string&) {}
  // Focus changes (the quit and pause hooks) do nothing either.
  void OnFocusChanged(bool) override {}
};

void RegisterAnalyticsManagerType();
