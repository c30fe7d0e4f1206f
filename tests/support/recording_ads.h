// A recording stand-in for the advertising controller: every ad and analytics step the game
// asks for, as a line ("ShowAd 1", "flag Task_Accepted_AdActive", "event Level_1_Start",
// "flow <scene> <identifier> <value>"). Install it with AdLink::Set; flow markers reach it
// through the program-wide flow writer while it lives.
#pragma once

#include <string>
#include <vector>

#include "game/state/ad_link.h"

class RecordingAds : public AdLink {
 public:
  std::vector<std::string> calls;
  bool flags = true;
  void ShowAd(AdType type) override { calls.push_back("ShowAd " + std::to_string(static_cast<int>(type))); }
  void ShowAppOpenAdAtFirstTimeIfAvailable() override {}
  void ShowBannerAd() override {}
  void HideBannerAd(BannerAdTypes type) override {
    calls.push_back("HideBannerAd " + std::to_string(static_cast<int>(type)));
  }
  void showNativeBannerAd() override { calls.push_back("showNativeBannerAd"); }
  void hideNativeBannerAd() override {}
  void CheckMyInternet() override {}
  bool RemoteFlag(const std::string& key) override {
    calls.push_back("flag " + key);
    return flags;
  }
  void SetRewardConfirmationText(const std::string& text) override { calls.push_back("text " + text); }
  void CustomEvent(const std::string& text) override { calls.push_back("event " + text); }
  void FacadeShowBanner() override { calls.push_back("facade ShowBanner"); }
  void FacadeHideBanner() override { calls.push_back("facade HideBanner"); }
  // Flow markers go through the program-wide writer; while this recorder lives it is that writer.
  RecordingAds() {
    current_ = this;
    previous_ =
        AdLink::SetFlowWriter([](const std::string& scene, const std::string& id, const std::string& value) {
          if (current_) current_->calls.push_back("flow " + scene + " " + id + " " + value);
        });
  }
  ~RecordingAds() override {
    current_ = nullptr;
    AdLink::SetFlowWriter(previous_);
  }
  static inline RecordingAds* current_ = nullptr;
  AdLink::FlowWriter previous_ = nullptr;
};
