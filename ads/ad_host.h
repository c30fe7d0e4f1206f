// The ad controller as the scene pieces around it reach it: the consent request, the splash,
// the panels around full-screen ads, the rate dialog, the banner painter and the promotions.
// The controller implements it and installs itself while it is the instance, so none of those
// pieces includes the controller, and the controller includes none of them.
#pragma once

#include <string>

#include "services/ad_types.h"

namespace engine {
class Behaviour;
}
struct AdSettings;
class InappReviewManager;

class AdHost {
 public:
  // The controller of this run, or null.
  static AdHost* Get();

  // The controller's behaviour: its scene object, and its operations by name.
  virtual engine::Behaviour& Controller() = 0;
  virtual const AdSettings& Settings() const = 0;

  virtual void InitializeAdSdk() = 0;
  virtual void CheckMyInternet() = 0;
  virtual void AdAnalysis(const std::string& adType) = 0;
  // The rewarded format asked for is still loading.
  virtual bool RewardedLoadPending() const = 0;
  virtual void ShowRewardedAdWithOrWithoutConfirmatation(bool state) = 0;
  virtual void hideNativeBannerAd() = 0;
  virtual void HideSdkNativeAd() = 0;
  // The display format last asked for (a closed promotion stands in for it).
  virtual services::AdType LastFullScreenAsked() const = 0;
  virtual InappReviewManager* InAppReview() const = 0;

 protected:
  ~AdHost() = default;
  // The controller, when it becomes the instance (null when it goes). Get() answers null once
  // that behaviour is destroyed, whether or not it uninstalled itself.
  static void Install(AdHost* host, engine::Behaviour* behaviour);
};
