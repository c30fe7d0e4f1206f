// Rewarded ads and the reward decision: the confirmed offer, the count-down while the ad loads,
// the choice between the two rewarded formats (alternating when both are loaded), the decision
// a short while after the ad closes, the grant into the loaded scene's receiver, and the no-ad
// path (a rewarded cross-promotion, or a dialog saying that no ad or no internet is there).
//
// Every shown rewarded ad gets its own session: the reward callback (which may come from the
// network's thread) marks that session earned, and the decision reads that session, so a late
// or repeated callback can neither grant twice nor leak into the next ad.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/main_thread_dispatcher.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/platform/reachability.h"
#include "services/ads_network.h"

struct AdController::RewardSession {
  const void* ad = nullptr;          // the shown ad this session belongs to (a key only)
  std::atomic<bool> earned{false};   // the reward callback came
  std::atomic<bool> decided{false};  // the decision has looked at `earned`
  std::atomic<bool> granted{false};  // the reward was handed out (once)
};

namespace {

bool AnyReachability() {
  return engine::platform::InternetReachability() != engine::platform::NetworkReachability::NotReachable;
}

float SaneDelay(float seconds) {
  return std::isfinite(seconds) && seconds >= 0 && seconds < 60 ? seconds : 0.25f;
}

engine::Component* FindByType(engine::SceneObject& object, std::string_view type) {
  if (engine::Component* c = object.GetComponent(type)) return c;
  for (const auto& child : object.children())
    if (engine::Component* c = FindByType(*child, type)) return c;
  return nullptr;
}

engine::Component* FindInScenes(std::string_view type) {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return nullptr;
  for (engine::Scene* scene : {&e->active_scene(), &e->persistent_scene()})
    for (const auto& root : scene->roots())
      if (engine::Component* c = FindByType(*root, type)) return c;
  return nullptr;
}

}  // namespace

// ---- asking for an ad

void AdController::ShowRewardedAdWithOrWithoutConfirmatation(bool state) {
  if (state) {
    if (engine::SceneObject* panel = RewardConfirmationPanel.get()) {
      panel->SetActive(true);
      return;
    }
    engine::LogWarning("AdController: no reward confirmation panel in this scene; the offer goes ahead");
  }
  if (canShowAds && AdConstants::GetInternetStatus() && AdConstants::showRewardedInterstitialAd) {
    ShowRewardedInterstitialAd();
  } else if (!AdConstants::showRewardedInterstitialAd && AdConstants::showRewardedAd) {
    ShowAd(AdType::REWARDED);
  } else {
    showNoAdAvailable = false;
    showNoRewardedAdDialog();
  }
}

void AdController::ShowRewarded() {
  if (AdConstants::GetInternetStatus())
    ShowRewardedAd();
  else
    showNoRewardedAdDialog();
}

void AdController::ShowRewardedInterstitialAd() {
  RewardedAdTypeToShow = "RewardedInterstitial";
  ShowRewardedInterstitialAdFunc();
}

void AdController::ShowRewardedInterstitial() {
  if (AdConstants::GetInternetStatus())
    ShowRewardedInterstitialAd();
  else
    showNoRewardedAdDialog();
}

void AdController::ShowRewardedAd() {
  RewardedAdTypeToShow = "Rewarded";
  if (!AnyReachability()) {
    StartTask(ShowDialogue(internetNotAvailable));
    return;
  }
  RequestRewarded();
  if (engine::SceneObject* counter = RewardAdsCounter.get())
    counter->SetActive(true);
  else
    CheckWhichAdToShow();
}

void AdController::ShowRewardedInterstitialAdFunc() {
  RewardedAdTypeToShow = "RewardedInterstitial";
  if (!AnyReachability()) {
    StartTask(ShowDialogue(internetNotAvailable));
    return;
  }
  RequestRewardedInterstitial();
  if (engine::SceneObject* counter = RewardAdsCounter.get())
    counter->SetActive(true);
  else
    CheckWhichAdToShow();
}

bool AdController::IsRewardedAdAvailable() const { return rewardedAd && rewardedAd->CanShowAd(); }

void AdController::CheckWhichAdToShow() {
  using P = AdConstants::RewardedAdsShowState;
  const bool R = IsRewardedAdAvailable();
  const bool I = IsRewardedInterstitialAdAvailable() && rewardedInterstitialAd->CanShowAd();
  const P prev = AdConstants::previousRewardedAdShown;
  bool shown = false;
  if (RewardedAdTypeToShow == "Rewarded") {
    if (R && (!I || prev == P::RewardedInterstitial || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED);
      shown = true;
    } else if (I && (!R || prev == P::Rewarded || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED_INTERSTITIAL);
      loadAllRewardedAds = true;
      shown = true;
    }
  } else if (RewardedAdTypeToShow == "RewardedInterstitial") {
    if (I && (!R || prev == P::Rewarded || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED_INTERSTITIAL);
      shown = true;
    } else if (R && (!I || prev == P::RewardedInterstitial || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED);
      loadAllRewardedAds = true;
      shown = true;
    }
  } else {
    return;
  }
  if (shown) return;
  showNoAdAvailable = false;
  AdConstants::previousRewardedAdShown = P::None;
  showNoRewardedAdDialog();
}

void AdController::ShowRewardedFormat(AdType type) {
  const AdPtr ad = AdOf(type);
  if (!ad) return;
  InFlight(type) = false;
  AdConstants::IsAdWasShowing = true;
  auto session = std::make_shared<RewardSession>();
  session->ad = ad.get();
  reward_sessions_.push_back(session);
  const bool logs = showLogs;
  const bool interstitial = type == AdType::REWARDED_INTERSTITIAL;
  engine::Ref<AdController> self(this);
  // May run on the network's thread: atomics only, the rest goes to the main thread.
  ad->Show([session, logs, interstitial, self](const std::string&, double amount) {
    AdConstants::sawRewarded = true;
    AdConstants::sawCompleteRewardedAd = true;
    session->earned = true;
    if (logs) {
      if (interstitial) engine::Log("Rewarded interstitial ad rewarded : " + std::to_string(amount));
      engine::Log(interstitial ? "------ WATCHED REWARDED INTERSTITIAL AD ------"
                               : "------ WATCHED REWARDED AD ------");
    }
    // A reward that arrives after its decision was made still counts, once.
    if (session->decided.load())
      MainThreadDispatcher::Enqueue([self, session] {
        if (AdController* c = self.get()) c->Grant(session);
      });
  });
}

// ---- the reward decision

void AdController::ForgetRewardSession(const void* ad) {
  std::erase_if(reward_sessions_, [ad](const auto& s) { return s->ad == ad; });
}

void AdController::QueueRewardDecision(const void* ad) {
  // The close of an ad decides that ad's own session, whichever ad is on screen by now.
  auto it = std::find_if(reward_sessions_.begin(), reward_sessions_.end(),
                         [ad](const auto& s) { return s->ad == ad; });
  if (it == reward_sessions_.end()) return;  // closed twice, or never shown with a reward
  closed_sessions_.push_back(*it);
  reward_sessions_.erase(it);
  engine::Ref<AdController> self(this);
  MainThreadDispatcher::Enqueue([self] {
    if (AdController* c = self.get(); c && c->IsActiveAndEnabled()) c->StartTask(c->DecideForReward());
  });
}

engine::Task AdController::DecideForReward() {
  std::shared_ptr<RewardSession> session;
  if (!closed_sessions_.empty()) {
    session = closed_sessions_.front();
    closed_sessions_.pop_front();
  }
  co_await engine::WaitForRealSeconds{SaneDelay(delayForGaveReward)};
  Decide(std::move(session));
}

void AdController::Decide(std::shared_ptr<RewardSession> session) {
  if (session) {
    session->decided = true;
    if (session->earned.load())
      Grant(session);
    else
      CancelRewardedAd();
  } else if (AdConstants::sawRewarded.load()) {
    GaveReward();
  } else {
    CancelRewardedAd();
  }
  AdConstants::sawRewarded = false;
  AdConstants::isRewardedAdClosed = false;
}

void AdController::Grant(const std::shared_ptr<RewardSession>& session) {
  if (session->granted.exchange(true)) return;
  GaveReward();
}

engine::Task AdController::GaveRewardWithDelay() {
  co_await engine::WaitForRealSeconds{SaneDelay(delayForGaveReward)};
  AdConstants::isRewardedAdClosed = true;
}

void AdController::Update() {
  if (rewardMethod != RewardsMethod::PerFrame || !AdConstants::isRewardedAdClosed.load()) return;
  std::shared_ptr<RewardSession> session;
  if (!closed_sessions_.empty()) {
    session = closed_sessions_.front();
    closed_sessions_.pop_front();
  }
  Decide(std::move(session));
}

void AdController::RewardUser() {
  // The mission controller takes the reward; the main menu, which has none, takes it itself.
  struct Receiver {
    const char* type;
    const char* op;
  };
  for (const Receiver& r :
       {Receiver{"GameController", "AddCoinsAfterAd"}, Receiver{"MenuHandler", "GiveRewardAfterAD"}}) {
    if (engine::Component* receiver = FindInScenes(r.type)) {
      if (!engine::CallOperation(*receiver, r.op)) return;
      ++rewards_granted_;
      engine::Log(std::string("------ REWARD GRANTED (") + r.type + "." + r.op + ") ------");
      return;
    }
  }
  if (rewardFallback) {
    rewardFallback();
    ++rewards_granted_;
    return;
  }
  engine::LogWarning("AdController.RewardUser: nothing in this scene takes the reward");
}

void AdController::DontRewardUser() {
  if (engine::Engine* e = engine::Engine::Current()) (void)e->active_scene().name();
}

// ---- no ad

void AdController::showNoRewardedAdDialog() {
  if (engine::Engine* e = engine::Engine::Current();
      e && no_ad_task_.valid() && e->tasks().IsRunning(no_ad_task_))
    return;
  if (!IsActiveAndEnabled()) {
    NoRewardedAdAvailable();
    return;
  }
  no_ad_task_ = StartTask([](AdController* c) -> engine::Task {
    co_await engine::WaitForRealSeconds{SaneDelay(c->delayForNoReward)};
    c->showNoAdAvailable = false;
    c->NoRewardedAdAvailable();
    c->showNoAdAvailable = true;
  }(this));
}

void AdController::NoRewardedAdAvailable() {
  if (CanShowCrossPromotions()) {
    ShowCrossPromo(true);
    return;
  }
  if (VeltromaAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("NO_REWARD");
  Progress("------ NO REWARDED AD AVAILABLE -------");
  NoReward();
}

void AdController::RewardedAdNotAvailable() {
  DontRewardUser();
  if (AnyReachability()) {
    engine::Log("Ad Not Available");
    if (IsActiveAndEnabled()) StartTask(ShowDialogue(rewardedAdNotAvailable));
  } else {
    engine::Log("Internet Not Available");
    if (IsActiveAndEnabled()) StartTask(ShowDialogue(internetNotAvailable));
  }
  DontRewardUser();
}

engine::Task AdController::ShowDialogue(std::string dialog) {
  engine::Engine* e = engine::Engine::Current();
  if (!e || dialog.empty()) co_return;
  std::string error;
  engine::Ref<engine::SceneObject> shown(e->Instantiate(dialog, nullptr, &error));
  if (!shown) {
    engine::LogWarning("AdController: dialog \"" + dialog + "\" unavailable (" + error + ")");
    co_return;
  }
  shown->DontDestroyOnLoad();
  // Real seconds: the failure panel and the pause menu stop game time, and the dialog must go.
  co_await engine::WaitForRealSeconds{10};
  if (engine::SceneObject* o = shown.get()) engine::Destroy(o);
}
