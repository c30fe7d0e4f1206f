// Headless menu tests: the game fixture with a fresh preference store in the test's data
// folder, a recording stand-in for the advertising controller, and label and clock helpers.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"
#include "game/state/ad_link.h"
#include "tests/support/game_fixture.h"

// Records every ad and analytics step with the time scale at that moment ("ShowAd 1 @1").
class RecordingAds : public AdLink {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> true_flags;

  void ShowAd(AdType type) override { Add("ShowAd " + std::to_string(static_cast<int>(type))); }
  void ShowAppOpenAdAtFirstTimeIfAvailable() override { Add("ShowAppOpenAdAtFirstTimeIfAvailable"); }
  void ShowBannerAd() override { Add("ShowBannerAd"); }
  void HideBannerAd(BannerAdTypes type) override {
    Add("HideBannerAd " + std::to_string(static_cast<int>(type)));
  }
  void showNativeBannerAd() override { Add("showNativeBannerAd"); }
  void hideNativeBannerAd() override { Add("hideNativeBannerAd"); }
  void CheckMyInternet() override { Add("CheckMyInternet"); }
  bool RemoteFlag(const std::string& key) override {
    for (const auto& f : true_flags)
      if (f == key) return true;
    return false;
  }
  void SetRewardConfirmationText(const std::string& text) override {
    Add("SetRewardConfirmationText " + text);
  }
  void CustomEvent(const std::string& text) override { Add("CustomEvent " + text); }
  // What the ad layer answers to a rate offer: whether the dialog came up.
  bool rating_answer = true;
  bool OfferRating() override {
    Add("OfferRating");
    return rating_answer;
  }
  // Flow markers go through the program-wide writer; while this recorder lives it is that writer.
  RecordingAds() {
    current_ = this;
    previous_ = AdLink::SetFlowWriter(
        [](const std::string& scene, const std::string& identifier, const std::string& value) {
          if (current_) current_->Add("FlowEvent " + scene + " " + identifier + " " + value);
        });
  }
  ~RecordingAds() override {
    current_ = nullptr;
    AdLink::SetFlowWriter(previous_);
  }
  static inline RecordingAds* current_ = nullptr;
  AdLink::FlowWriter previous_ = nullptr;

 private:
  void Add(const std::string& what) {
    const float scale = engine::Engine::Current() ? engine::Engine::Current()->time().time_scale : -1;
    calls.push_back(what + " @" + (scale == 0 ? "0" : scale == 1 ? "1" : std::to_string(scale)));
  }
};

class MenuFixture : public GameFixture {
 protected:
  ~MenuFixture() override {
    AdLink::Set(nullptr);
    engine::platform::ResetPreferences();
  }

  std::string Text(const std::string& path) {
    engine::SceneObject* o = Obj(path);
    auto* label = o ? o->GetComponent<engine::ui::TextLabel>() : nullptr;
    return label ? label->text : "<no label>";
  }
  engine::ManualClock& Clock() { return dynamic_cast<engine::ManualClock&>(engine.clock()); }
  engine::platform::PreferenceStore& Prefs() { return engine::platform::Preferences(); }
  std::string SceneName() { return engine.active_scene().name(); }
  int Warnings() const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.level == engine::LogLevel::Warning;
    return n;
  }

  RecordingAds ads;
};
