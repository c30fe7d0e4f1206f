// The game's one door to the advertising controller and the analytics manager it holds.
// Game screens never talk to the ad layer directly: they ask AdLink::Get(), and when it is
// null (no advertising controller in this run) they skip the ad or analytics step, as every
// screen must. The ad layer installs its controller here when it comes up (from the
// program, so the ad layer never includes the game); tests install a recording fake.
#pragma once

#include <string>

#include "services/ad_types.h"

class AdLink {
 public:
  // The ad kinds of the ads network, which the ad layer uses too (one definition).
  using AdType = services::AdType;
  using BannerAdTypes = services::BannerAdTypes;

  virtual ~AdLink() = default;

  // The advertising controller of this run, or null.
  static AdLink* Get();
  // Installed by the ad layer when its controller exists, and cleared (null) when it goes.
  static void Set(AdLink* link);

  // Screen-flow markers only reach the debug log, so they are written whether or not an ad
  // controller exists: screens call Flow(), which hands them to the writer the program
  // installs (the analytics layer's flow-marker line); none installed: dropped.
  using FlowWriter = void (*)(const std::string& scene, const std::string& identifier,
                              const std::string& value);
  // Returns the writer it replaces.
  static FlowWriter SetFlowWriter(FlowWriter writer);
  static void Flow(const std::string& scene, const std::string& identifier, const std::string& value);

  // ---- advertising
  virtual void ShowAd(AdType type) = 0;
  virtual void ShowAppOpenAdAtFirstTimeIfAvailable() = 0;
  virtual void ShowBannerAd() = 0;
  virtual void HideBannerAd(BannerAdTypes type) = 0;
  virtual void showNativeBannerAd() = 0;
  virtual void hideNativeBannerAd() = 0;
  virtual void CheckMyInternet() = 0;
  // A remote-configuration switch read as a boolean ("LevelComplete_Ad_Active" ...).
  virtual bool RemoteFlag(const std::string& key) = 0;
  // The text of the rewarded-ad confirmation panel.
  virtual void SetRewardConfirmationText(const std::string& text) = 0;
  // Whether a rewarded ad can be offered at all: a screen hides its watch-for-coins offer
  // otherwise, so the player never meets a button that does nothing.
  virtual bool OffersRewardedAds() const { return true; }
  // Brings up the rate dialog when the ad layer's rate flags allow it now (the player has not
  // rated yet, and the internet worked when the run started); true when it came up.
  virtual bool OfferRating() { return false; }
  // The old static facade's banner operations, which panels' enable/disable handlers call.
  virtual void FacadeShowBanner() {}
  virtual void FacadeHideBanner() {}

  // ---- analytics, through the manager the controller holds
  virtual void CustomEvent(const std::string& text) = 0;
};
