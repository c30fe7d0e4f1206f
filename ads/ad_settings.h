// What the designer sets on the ad controller (scene data of its template or scene): the ad
// unit identifiers, the switches and delays, the banner anchors and the panels around the
// full-screen ads. The controller carries them as its fields; each part of the controller
// reads the ones of its concern through this record, so no part needs the controller.
#pragma once

#include <string>

#include "ads/banner_types.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "services/ads_network.h"

class VeltromaAnalysisManager;

struct AdSettings {
  // When the reward decision runs after a rewarded ad closes.
  enum class RewardsMethod : int { PerFrame = 0, OnFocusRegained = 1, OnGaveReward = 2 };

  // ---- ad units
  std::string ANDROID_AppID, IOS_AppID;
  std::string ANDROID_Banner, ANDROID_NativeBanner, ANDROID_Static, ANDROID_Interstitial, ANDROID_Rewarded,
      ANDROID_Rewarded_Interstitial, ANDROID_OPEN_ADS;
  std::string IOS_Banner, IOS_NativeBanner, IOS_Static, IOS_Interstitial, IOS_Rewarded,
      IOS_Rewarded_Interstitial, IOS_OPEN_ADS;
  // ---- editor switches (no effect here)
  bool showAndroidIds = true, showIOSIds = false, showTestingSettings = false, showBannerSettings = false,
       showRewardedAdsSettings = false;
  std::string android_TestingDeviceId, ios_TestingDeviceId;

  // ---- start-up
  bool showLogs = true;
  bool useRemoteConfig = false;
  std::string remoteConfigJsonVariablsName;
  // The device-settings record; when the scene leaves it empty it is read from
  // "device_settings_default.json" (content/, overridable in the data folder) on creation.
  std::string jsonDefaultValue;
  bool Active_DontdestroyOnLoad = true;
  engine::Ref<VeltromaAnalysisManager> analyticsHandler;

  // ---- full-screen and rewarded ads
  bool showAdsOnBecomeActive = true;
  int staticAdCount = 1;  // pauses alternate static (odd) and interstitial (even)
  float delayForGaveReward = 0.25f, delayForNoReward = 0.25f;
  bool sendAdPaidEvents = false;
  // The least real time, in seconds, from one full-screen ad opening to a placement's next
  // static or interstitial ad (or the promotion in its place); 0: no limit.
  float minSecondsBetweenAds = 0;
  // Count-down, confirmation and dialogs (template "FullScreenAdPanels" when the scene sets none).
  engine::Ref<engine::SceneObject> AdsCounterPanel, RewardConfirmationPanel, RewardAdsCounter;
  engine::Ref<engine::ui::TextLabel> RewardConfirmationText;
  std::string internetNotAvailable = "InternetNotAvailable",
              rewardedAdNotAvailable = "RewardedAdNotAvailable";
  RewardsMethod rewardMethod = RewardsMethod::OnGaveReward;

  // ---- promotions and banners
  bool showCrossPromotions = false, showBannerBackground = false;
  services::BannerView::Position banner_Position = services::BannerView::Position::Top,
                                 adaptiveBannerPosition = services::BannerView::Position::Bottom,
                                 nativebannerPosition = services::BannerView::Position::BottomLeft;
  bool HasSmartbanner = false;

  // A framed progress line, while showLogs.
  void Progress(const std::string& line) const;
  // The analytics manager the controller holds, else the one of the run (or null).
  VeltromaAnalysisManager* Analytics() const;
};
