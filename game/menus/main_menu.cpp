#include "game/menus/main_menu.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/platform/browser.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/menus/game_settings.h"
#include "game/state/ad_link.h"
#include "game/state/economy.h"
#include "game/state/progress.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

namespace {

// An unset reference is skipped, so a scene may leave out a panel without a check at each call.
void SetActive(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}

// The name is taken by value so that the coroutine owns it across the wait. The engine is looked
// up after the wait, not before, since it may have gone by then.
engine::Task LoadAfter(float game_seconds, std::string scene) {
  co_await engine::WaitForSeconds{game_seconds};
  if (auto* e = engine::Engine::Current()) e->LoadScene(scene);
}

}  // namespace

// ---- MainMenu

void MainMenu::Start() {
  AdLink::Flow("main_menu_started", "main_menu_started", "started");
  // Time scale and listener pause are engine-wide, so a pause left by the scene before would
  // otherwise carry on into the menu.
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  Progress::EnsureLoaded();
  SetActive(HelpScreen, false);
  SetActive(ExitDialogue, false);
}

void MainMenu::PlayBtn() {
  AdLink::Flow("main_menu_completed", "main_menu_completed", "completed");
  const char* scene = ScenesName(NextScene);
  if (!*scene) {
    engine::LogWarning("MainMenu.NextScene names no scene; Play does nothing");
    return;
  }
  engine::Engine::Current()->LoadScene(scene);
}

void MainMenu::Exit() { engine::Engine::Current()->RequestQuit(); }

void MainMenu::ResetSaveData() {
  // Only a record this run has loaded may be replaced: the reset is the player's choice, and
  // it must not run before the save exists.
  Progress::ResetToNewGame();
  Wallet::AnnounceBalance();
}

// ---- MenuHandler

MenuHandler::~MenuHandler() { Wallet::BalanceChanged().Leave(balance_listener_); }

void MenuHandler::OnDestroy() {
  Wallet::BalanceChanged().Leave(balance_listener_);
  balance_listener_ = 0;
}

void MenuHandler::Start() {
  Progress::EnsureLoaded();
  ShowBalance();
  if (!balance_listener_) {
    engine::Ref<MenuHandler> self(this);
    balance_listener_ = Wallet::BalanceChanged().Listen([self](int) {
      if (MenuHandler* menu = self.get()) menu->ShowBalance();
    });
  }
  engine::SetTimeScale(1);
  GameSettings::ApplyAll();
  if (auto* s = VolumeSlider.get()) s->SetValueWithoutNotify(GameSettings::MasterVolume());
  if (auto* s = SensitivitySlider.get()) s->SetValueWithoutNotify(GameSettings::MouseSensitivity());
  ShowToggles();
  CheckControls();
  const AdLink* link = AdLink::Get();
  SetActive(CashOffer, link && link->OffersRewardedAds());
  if (AdLink* ads = AdLink::Get()) {
    ads->CheckMyInternet();
    ads->hideNativeBannerAd();
    ads->ShowBannerAd();
  }
  if (RatingDue()) StartTask(OfferRatingWhenFree());
}

bool MenuHandler::RatingDue() const {
  const SaveData* save = Progress::IfLoaded();
  return AdLink::Get() && save &&
         save->Level > engine::platform::Preferences().GetInt(kRateOfferedAtLevel, 1);
}

bool MenuHandler::ScreensFreeForRating() const {
  if (loading_) return false;
  if (const engine::SceneObject* main = MainMenu.get(); main && !main->active_in_hierarchy()) return false;
  for (const auto& screen : RateWaitsFor)
    if (const engine::SceneObject* o = screen.get(); o && o->active_in_hierarchy()) return false;
  return true;
}

engine::Task MenuHandler::OfferRatingWhenFree() {
  // Real seconds: the menu's own screens may hold game time.
  co_await engine::WaitForRealSeconds{kRateDelay};
  while (!ScreensFreeForRating()) co_await engine::NextFrame{};
  AdLink* ads = AdLink::Get();
  const SaveData* save = Progress::IfLoaded();
  if (!ads || !save || !RatingDue()) co_return;
  // Recorded only when the dialog came: with the player offline or already rated, the next
  // menu visit asks the ad layer again (and it keeps saying no once rated).
  if (!ads->OfferRating()) co_return;
  auto& prefs = engine::platform::Preferences();
  prefs.SetInt(kRateOfferedAtLevel, save->Level);
  prefs.Save();
}

void MenuHandler::ShowBalance() {
  // The save record's coins: the legacy "PlayerBalance" counter is raised by nothing in play.
  if (auto* l = Currency.get()) l->SetText(Wallet::Text(Wallet::Balance()));
}

void MenuHandler::ShowToggles() {
  if (auto* l = InvertLookText.get())
    l->SetText(GameSettings::InvertLook() ? "Invert look: On" : "Invert look: Off");
  if (auto* l = FullscreenText.get())
    l->SetText(GameSettings::Fullscreen() ? "Fullscreen: On" : "Fullscreen: Off");
  if (auto* l = RenderScaleText.get()) {
    const float scale = GameSettings::RenderScale();
    // Zero or less stands for automatic. Otherwise the fraction is rounded to a whole percent, so
    // 0.75 shows as 75%.
    l->SetText(scale <= 0
                   ? std::string("Render scale: Auto")
                   : "Render scale: " + std::to_string(static_cast<int>(std::lround(scale * 100))) + "%");
  }
}

void MenuHandler::Play() {
  SetActive(MainMenu, false);
  SetActive(Loading, true);
  if (AdLink* ads = AdLink::Get()) {
    if (ads->RemoteFlag("PlayButton_Ad_Active")) ads->ShowAd(AdLink::AdType::INTERSTITIAL);
    ads->CustomEvent("PlayButton_Clicked");
  }
  if (loading_) return;  // a second press does not load the scene twice
  // loading_ stays false if no valid task comes back, so a later press can try again.
  loading_ = StartTask(LoadAfter(kPlayDelay, "Sablewick")).valid();
}

void MenuHandler::Quit() { engine::Engine::Current()->RequestQuit(); }

void MenuHandler::Update() {
  // Escape, the desktop's back key: closes the settings or the exit question, else asks
  // whether to leave. The back key only brings up the question: it is not the Exit button, so
  // it sends no click event and asks for no ad.
  if (loading_ || !engine::input::GetInput().GetButtonDown("Pause")) return;
  const auto shown = [](const engine::Ref<engine::SceneObject>& o) { return o && o->active_self(); };
  if (shown(QUit)) {
    CloseExitPanel();
  } else if (shown(Options)) {
    CloseSettingsPanel();
  } else {
    SetActive(QUit, true);
    SetActive(MainMenu, false);
  }
}

// The panel switch comes before the controller check, so the panels work without advertising too.
// `flag` names the remote switch that decides whether an interstitial follows.
void MenuHandler::OpenPanel(const engine::Ref<engine::SceneObject>& panel, const char* event,
                            const char* flag) {
  SetActive(panel, true);
  SetActive(MainMenu, false);
  if (AdLink* ads = AdLink::Get()) {
    ads->HideBannerAd(AdLink::BannerAdTypes::BANNER);
    ads->showNativeBannerAd();
    ads->CustomEvent(event);
    if (ads->RemoteFlag(flag)) ads->ShowAd(AdLink::AdType::INTERSTITIAL);
  }
}

void MenuHandler::ClosePanel(const engine::Ref<engine::SceneObject>& panel) {
  SetActive(panel, false);
  SetActive(MainMenu, true);
  if (AdLink* ads = AdLink::Get()) {
    ads->hideNativeBannerAd();
    ads->ShowBannerAd();
  }
}

void MenuHandler::OpenSettingsPanel() {
  OpenPanel(Options, "SettingButton_Clicked", "SettingButton_Ad_Active");
}
void MenuHandler::CloseSettingsPanel() { ClosePanel(Options); }
void MenuHandler::OpenExitPanel() { OpenPanel(QUit, "ExitButton_Clicked", "ExitButton_Ad_Active"); }
void MenuHandler::CloseExitPanel() { ClosePanel(QUit); }

void MenuHandler::VolumeValue() {
  if (auto* s = VolumeSlider.get()) GameSettings::SetMasterVolume(s->value());
}

void MenuHandler::SensitivityValue() {
  if (auto* s = SensitivitySlider.get()) GameSettings::SetMouseSensitivity(s->value());
}

void MenuHandler::ToggleInvertLook() {
  GameSettings::SetInvertLook(!GameSettings::InvertLook());
  ShowToggles();
}

void MenuHandler::ToggleFullscreen() {
  GameSettings::SetFullscreen(!GameSettings::Fullscreen());
  ShowToggles();
}

void MenuHandler::CycleRenderScale() {
  // Auto first: it is what keeps a slow machine smooth; then the fixed steps, largest first.
  const float scale = GameSettings::RenderScale();
  // The limits lie between the steps, so a stored value that is slightly off still moves to the
  // next step: 1.0 is above 0.8 and gives 0.75, 0.75 is above 0.55 and gives 0.5, and 0.5 passes
  // neither test and leaves 0.
  float next = 0;  // "auto"
  if (scale <= 0)
    next = 1.0f;
  else if (scale > 0.8f)
    next = 0.75f;
  else if (scale > 0.55f)
    next = 0.5f;
  GameSettings::SetRenderScale(next);
  ShowToggles();
}

void MenuHandler::Link(std::string Link) {
  // Only web addresses, handed to the browser as one argument (no shell sees them).
  engine::platform::OpenURL(Link);
}

void MenuHandler::SelectControls(int Cont) {
  auto& prefs = engine::platform::Preferences();
  prefs.SetInt(GameSettings::kControls, Cont);
  prefs.Save();
  // The mode is read back from the settings, so a press and the start-up in Start share one path
  // for steering and mark.
  CheckControls();
}

void MenuHandler::CheckControls() {
  const int a = GameSettings::Controls();
  if (a >= 0 && a <= 2) {
    // For these modes the marks of all the buttons are cleared first, so that only the one set at
    // the end is left showing.
    GameSettings::ApplySteering(a);
    for (auto& b : Buttons)
      if (auto* o = b.get(); o && !o->children().empty()) o->children()[0]->SetActive(false);
  }
  // The list may hold fewer buttons than there are modes, so the index is checked against its
  // size. An unset entry gives null and ends in the same warning.
  engine::SceneObject* button = a >= 0 && a < static_cast<int>(Buttons.size()) ? Buttons[a].get() : nullptr;
  if (!button || button->children().empty()) {
    engine::LogWarning("Controls " + std::to_string(a) +
                       " has no steering button with a mark; no mark shown");
    return;
  }
  button->children()[0]->SetActive(true);
}

void MenuHandler::WatchVideoAD_ForCash() {
  AdLink* ads = AdLink::Get();
  if (!ads) return;
  ads->SetRewardConfirmationText(Economy::kAdvertisementQuestion);
  ads->ShowAd(AdLink::AdType::REWARDED_INTERSTITIAL);
}

void MenuHandler::GiveRewardAfterAD() {
  Wallet::Earn(kCashReward);
  ShowBalance();
}
