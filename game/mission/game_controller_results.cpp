// Mission controller: the actions of the pause and result panels (pause, resume, retry,
// next level, main menu, bail, the coin offer and its reward, progress reset).
#include <limits>
#include <string>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/mission/game_controller.h"
#include "game/state/ad_link.h"
#include "game/state/economy.h"
#include "game/state/game_manager_utility.h"
#include "game/state/helper.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

namespace {
constexpr float kMainMenuDelay = 5.0f;
constexpr float kMessageStay = 1.0f;
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kGreen{0, 1, 0, 1};

void Show(const engine::Ref<engine::SceneObject>& o) {
  if (engine::SceneObject* p = o.get()) p->SetActive(true);
}

// Waits in game time, then loads `scene` (the controller's task: gone with the controller).
engine::Task LoadSceneAfter(std::string scene, float seconds) {
  // The scene name is a by-value parameter, so the coroutine holds its own copy through the wait;
  // a reference could dangle by then.
  co_await engine::WaitForSeconds{seconds};
  if (engine::Engine* e = engine::Engine::Current()) e->LoadScene(scene);
}
}  // namespace

// Time scale 0 also stalls waits in game time, so a path that relies on such a wait has to restore
// the scale first, as MainMenu does.
void GameController::PauseGame() {
  engine::SetTimeScale(0);
  engine::audio::SetListenerPaused(true);
}

void GameController::ResumeGame() {
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
}

namespace {
std::string StartsAgain(int level) {
  return "Mission " + std::to_string(level) + " starts again when you close the hideout computer.";
}
}  // namespace

// Reloads the active scene by its build index. The note goes into the session before the load, and
// only when a mission is on.
void GameController::RetryLevel() {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  GameManager_Utility& session = GameManager_Utility::Instance();
  if (session.GameState == GamePhase::OnMission) session.ArrivalNote = StartsAgain(session.CurrentLevel);
  Show(Game_Elements.LoadingScreen);
  e->LoadScene(e->active_scene().build_index());
}

void GameController::NextLevel() {
  // After the last level there is nothing to advance to: with PlayableLevels at 6, finishing level
  // 6 returns before the session or the loading screen is touched.
  if (currentLevel == PlayableLevels) return;
  AdLink::Flow("gameplay_to_next_level", "gameplay_to_next_level", std::to_string(currentLevel));
  GameManager_Utility& session = GameManager_Utility::Instance();
  // The test guards against signed overflow, which is undefined in C++; at the maximum the level
  // just stays.
  if (session.CurrentLevel < std::numeric_limits<int>::max()) session.CurrentLevel += 1;
  // The hub points at the gear the next mission needs, as a choice on the board would.
  session.fromlevel = true;
  session.ArrivalNote = "Mission " + std::to_string(session.CurrentLevel) +
                        " is next: it starts when you close the hideout computer.";
  Show(Game_Elements.LoadingScreen);
  if (NextScene.empty()) {
    engine::LogWarning("NextLevel: no NextScene is set; staying in this scene");
    return;
  }
  if (engine::Engine* e = engine::Engine::Current()) e->LoadScene(NextScene);
}

void GameController::MainMenu() {
  // Needed before the delayed load below: LoadSceneAfter waits in game time and would never finish
  // at the pause's time scale of 0.
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  if (AdLink* ads = AdLink::Get()) {
    ads->showNativeBannerAd();
    ads->HideBannerAd(AdLink::BannerAdTypes::BANNER);
    if (ads->RemoteFlag("HomeButton_Ad_Active")) ads->ShowAd(AdLink::AdType::INTERSTITIAL);
    ads->CustomEvent("Level_" + std::to_string(GameManager_Utility::Instance().CurrentLevel) + "_Home");
  }
  Show(Game_Elements.LoadingScreen);
  if (PreviousScene.empty()) {
    engine::LogWarning("MainMenu: no PreviousScene is set; staying in this scene");
    return;
  }
  // The delayed load runs as this controller's task, so without a scene object or an engine it is
  // not started.
  if (!scene_object() || !engine::Engine::Current()) return;
  StartTask(LoadSceneAfter(PreviousScene, kMainMenuDelay));
}

// Bail buys a retry of the same level. Spend both checks and takes the price, so a refusal leads
// only to the low cash message and no reload.
void GameController::BailOut() {
  if (Wallet::Spend(Economy::kBail)) {
    RetryLevel();
    GameManager_Utility& session = GameManager_Utility::Instance();
    // RetryLevel has just written its plain note, so this must come after it to replace it. For
    // mission 3 the text names the price paid and then says that Mission 3 starts again.
    if (session.GameState == GamePhase::OnMission)
      session.ArrivalNote =
          "Bail paid: " + Wallet::Text(Economy::kBail) + ". " + StartsAgain(session.CurrentLevel);
  } else {
    Helper::ShowMessage(Game_Elements.FailLowCash.get(), "Low Cash", kRed, kMessageStay);
  }
}

// Credits nothing itself: it sets the question and asks for the ad, and the money is added in
// AddCoinsAfterAd.
void GameController::AddCoins() {
  AdLink* ads = AdLink::Get();
  if (!ads) return;
  ads->SetRewardConfirmationText(Economy::kAdvertisementQuestion);
  ads->ShowAd(AdLink::AdType::REWARDED_INTERSTITIAL);
}

void GameController::AddCoinsAfterAd() {
  // Every balance on screen follows (the hideout computer may be open on its bank screen).
  Wallet::Earn(Economy::kAdvertisementReward);
  UpdateCurrency();
  // The amount is spelled out in the text, so a change of Economy::kAdvertisementReward has to be
  // repeated here.
  Helper::ShowMessage(Game_Elements.FailLowCash.get(), "500 Cash Added", kGreen, kMessageStay);
}

// The reset comes first so that the announcement and the labels work from the new game's balance.
void GameController::ResetData() {
  Progress::ResetToNewGame();
  Wallet::AnnounceBalance();
  UpdateCurrency();
}
