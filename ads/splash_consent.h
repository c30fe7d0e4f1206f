// The start sequence before the menus. The privacy dialog scene ("Privacy", ConsentScript)
// asks once, on a first run, to accept the privacy policy and terms; then the splash scene
// ("SplashScreen", SplashLogoScenee) shows its consent panel, where GDPRScript asks the consent
// service and shows its form where the law requires one, and then its ads-initialising panel
// (the first app-open ad is requested), 6 seconds each, before the "Splash" scene.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class ConsentScript : public engine::Behaviour {
  SW_COMPONENT(ConsentScript)

  static inline const std::string kFirstTimeKey = "IsFirsttime";

  std::string PrivacyPolicyLink, TermConditionsLink;
  std::string SplashScreen = "SplashScreen";
  engine::Ref<engine::SceneObject> dialog;

  void OnCreate() override;
  void Start() override;
  void Yes();
  void No();
  void openPrivacyPolicy();
  void openTermPolicy();

  template <class V>
  void Fields(V& v) {
    v("PrivacyPolicyLink", PrivacyPolicyLink);
    v("TermConditionsLink", TermConditionsLink);
    v("SplashScreen", SplashScreen);
  }

 private:
  void LoadSplash();
  bool leaving_ = false;
};

class SplashLogoScenee : public engine::Behaviour {
  SW_COMPONENT(SplashLogoScenee)

  engine::Ref<engine::SceneObject> GDPR_Panel, Ads_Init_Panel;
  std::string NextScene = "Splash";

  void OnCreate() override;
  void Start() override;
  engine::Task ChangeScene();

  template <class V>
  void Fields(V& v) {
    v("GDPR_Panel", GDPR_Panel);
    v("Ads_Init_Panel", Ads_Init_Panel);
    v("NextScene", NextScene);
  }
};
