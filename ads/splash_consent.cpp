#include "ads/splash_consent.h"

#include "ads/ad_host.h"
#include "ads/gdpr_script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/browser.h"
#include "engine/platform/preference_store.h"
#include "engine/scene_file/reflect.h"

// ---- privacy dialog

void ConsentScript::OnCreate() {
  // The splash's consent request is coming: the ads wait for its answer.
  GDPRScript::StartSequenceAsks();
}

void ConsentScript::Start() {
  if (!dialog && scene_object() && !scene_object()->children().empty())
    dialog = scene_object()->children().front().get();
  if (engine::platform::Preferences().GetInt(kFirstTimeKey, 0) != 0) {
    No();
    return;
  }
  if (engine::SceneObject* d = dialog.get()) d->SetActive(true);
}

void ConsentScript::Yes() {
  engine::platform::Preferences().SetInt(kFirstTimeKey, 1);
  engine::platform::Preferences().Save();
  if (engine::SceneObject* d = dialog.get()) d->SetActive(false);
  LoadSplash();
}

void ConsentScript::No() {
  if (engine::SceneObject* d = dialog.get()) d->SetActive(false);
  LoadSplash();
}

void ConsentScript::LoadSplash() {
  if (leaving_) return;  // a second button press while the scene loads
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  leaving_ = true;
  engine->LoadScene(SplashScreen);
}

// Links are opened only as http or https addresses, in the system browser, never through a shell.
void ConsentScript::openPrivacyPolicy() { engine::platform::OpenURL(PrivacyPolicyLink); }
void ConsentScript::openTermPolicy() { engine::platform::OpenURL(TermConditionsLink); }

// ---- splash

void SplashLogoScenee::OnCreate() { GDPRScript::StartSequenceAsks(); }

void SplashLogoScenee::Start() {
  if (AdHost* c = AdHost::Get()) c->CheckMyInternet();
  StartTask(ChangeScene());
}

engine::Task SplashLogoScenee::ChangeScene() {
  if (engine::SceneObject* p = GDPR_Panel.get()) p->SetActive(true);
  if (engine::SceneObject* p = Ads_Init_Panel.get()) p->SetActive(false);
  co_await engine::WaitForSeconds{6};
  if (AdHost* host = AdHost::Get()) {
    // The app-open ad's start-of-game load belongs to the full-screen ads; called by name so
    // this sequence runs whether or not they are built in.
    engine::Behaviour& c = host->Controller();
    const engine::TypeInfo* type = engine::Registry::Get().Find(c.TypeName());
    if (type && type->FindOperation("RequestAppOpenAtStartOfGame"))
      engine::CallOperation(c, "RequestAppOpenAtStartOfGame");
    else
      engine::Log("Splash: no app-open ad is requested at the start of the game in this build");
  }
  if (engine::SceneObject* p = GDPR_Panel.get()) p->SetActive(false);
  if (engine::SceneObject* p = Ads_Init_Panel.get()) p->SetActive(true);
  co_await engine::WaitForSeconds{6};
  if (engine::Engine* engine = engine::Engine::Current()) engine->LoadScene(NextScene);
}
