/*
 * Takes a rewarded ad from the offer to the reward. The show functions check the connection, note
 * the wanted format in RewardedAdTypeToShow and request a load; then the counter panel, or
 * CheckWhichAdToShow directly, leads to the showing. Each shown ad gets a session: the reward
 * callback marks it earned, and the close handler moves it to closed_sessions_ and queues a
 * decision. Decide raises the reward or cancel event, which reaches RewardUser or DontRewardUser
 * only through the subscriptions made in OnEnable.
 */
#include "ads/rewarded_ads.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ads/ad_constants.h"
#include "ads/ad_events.h"
#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "ads/full_screen_ads.h"
#include "ads/main_thread_dispatcher.h"
#include "ads/part_link.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/platform/reachability.h"
#include "services/ads_network.h"

// Shared by the ad's reward callback, which may run on another thread, and the main thread that
// decides; hence the atomics and the shared ownership. The object lives until the last of them
// lets go, even after it has left both session lists.
struct RewardedAds::RewardSession {
  const void* ad = nullptr;          // the shown ad this session belongs to (a key only)
  std::atomic<bool> earned{false};   // the reward callback came
  std::atomic<bool> decided{false};  // the decision has looked at `earned`
  std::atomic<bool> granted{false};  // the reward was handed out (once)
};

namespace {

bool AnyReachability() {
  return engine::platform::InternetReachability() != engine::platform::NetworkReachability::NotReachable;
}

// Keeps delays from 0 up to but not including 60 seconds. NaN, infinity, -1 and 60 all become
// 0.25, so a bad setting cannot hold a reward back for long.
float SaneDelay(float seconds) {
  return std::isfinite(seconds) && seconds >= 0 && seconds < 60 ? seconds : 0.25f;
}

// Depth first, with the object itself before its children, so a component higher up a branch wins
// over one below it.
engine::Component* FindByType(engine::SceneObject& object, std::string_view type) {
  if (engine::Component* c = object.GetComponent(type)) return c;
  for (const auto& child : object.children())
    if (engine::Component* c = FindByType(*child, type)) return c;
  return nullptr;
}

// The active scene is searched before the persistent one, so a receiver in the current scene takes
// precedence over one kept across loads.
engine::Component* FindInScenes(std::string_view type) {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return nullptr;
  for (engine::Scene* scene : {&e->active_scene(), &e->persistent_scene()})
    for (const auto& root : scene->roots())
      if (engine::Component* c = FindByType(*root, type)) return c;
  return nullptr;
}

void GaveReward() { AdEvents::Raise(AdEvent::gaveRewardMethod); }
void CancelRewardedAd() { AdEvents::Raise(AdEvent::cancelRewardedAdMethod); }

}  // namespace

RewardedAds::RewardedAds(engine::Behaviour& owner, AdSettings& settings, FullScreenAds& fullScreen)
    : owner_(owner), settings_(settings), fullScreen_(fullScreen) {}

RewardedAds::~RewardedAds() = default;

// ---- lifecycle

void RewardedAds::OnEnable() {
  // The handlers hold a raw this, so each call first checks that the owning behaviour still lives;
  // after that it does nothing.
  engine::Ref<engine::Behaviour> owner(&owner_);
  auto on = [owner, this](void (RewardedAds::*fn)()) {
    return [owner, this, fn] {
      if (owner) (this->*fn)();
    };
  };
  reward_subscriptions_[0] = AdEvents::Add(AdEvent::gaveRewardMethod, on(&RewardedAds::RewardUser));
  reward_subscriptions_[1] = AdEvents::Add(AdEvent::cancelRewardedAdMethod, on(&RewardedAds::DontRewardUser));
  reward_subscriptions_[2] =
      AdEvents::Add(AdEvent::noRewardedVideoMethod, on(&RewardedAds::RewardedAdNotAvailable));
}

// Each id must be removed from the same event it was added to in OnEnable, so the slot order of
// the two functions has to match.
void RewardedAds::OnDisable() {
  AdEvents::Remove(AdEvent::gaveRewardMethod, reward_subscriptions_[0]);
  AdEvents::Remove(AdEvent::cancelRewardedAdMethod, reward_subscriptions_[1]);
  AdEvents::Remove(AdEvent::noRewardedVideoMethod, reward_subscriptions_[2]);
  for (int& id : reward_subscriptions_) id = 0;
}

// Acts only in the focus mode and only while isRewardedAdClosed is set; GaveRewardWithDelay sets
// that flag and Decide clears it.
void RewardedAds::OnFocusRegained() {
  if (settings_.rewardMethod == AdSettings::RewardsMethod::OnFocusRegained &&
      AdState::Get().isRewardedAdClosed.load())
    owner_.StartTask(DecideForReward());
}

// ---- asking for an ad

void RewardedAds::ShowAd(AdType type) {
  const AdState& state = AdState::Get();
  if (type == AdType::REWARDED_INTERSTITIAL) {
    ShowRewardedAdWithOrWithoutConfirmatation(true);
    return;
  }
  if (type != AdType::REWARDED) return;
  // With rewarded ads switched off and rewarded interstitials on, the request moves to the other
  // format. ShowRewardedAdWithOrWithoutConfirmatation does the reverse. Each hands over only when
  // its own flag is off and the other's is on, so they cannot pass a request back and forth
  // forever.
  if (fullScreen_.canShowAds && AdConstants::GetInternetStatus() && state.showRewardedAd)
    ShowRewardedAd();
  else if (!state.showRewardedAd && state.showRewardedInterstitialAd)
    ShowAd(AdType::REWARDED_INTERSTITIAL);
  else
    RewardedAdNotAvailable();
}

void RewardedAds::ShowRewardedAdWithOrWithoutConfirmatation(bool state) {
  // True means ask first: the panel comes up and nothing else happens in this call. A call with
  // false goes past the panel to the ad itself.
  if (state) {
    if (engine::SceneObject* panel = settings_.RewardConfirmationPanel.get()) {
      panel->SetActive(true);
      return;
    }
    engine::LogWarning("AdController: no reward confirmation panel in this scene; the offer goes ahead");
  }
  const AdState& flags = AdState::Get();
  if (fullScreen_.canShowAds && AdConstants::GetInternetStatus() && flags.showRewardedInterstitialAd) {
    ShowRewardedInterstitialAd();
  } else if (!flags.showRewardedInterstitialAd && flags.showRewardedAd) {
    ShowAd(AdType::REWARDED);
  } else {
    showNoAdAvailable = false;
    showNoRewardedAdDialog();
  }
}

// Checks the internet status alone; unlike ShowAd it consults neither canShowAds nor the
// per-format flags.
void RewardedAds::ShowRewarded() {
  if (AdConstants::GetInternetStatus())
    ShowRewardedAd();
  else
    showNoRewardedAdDialog();
}

void RewardedAds::ShowRewardedInterstitialAd() {
  RewardedAdTypeToShow = "RewardedInterstitial";
  ShowRewardedInterstitialAdFunc();
}

void RewardedAds::ShowRewardedInterstitial() {
  if (AdConstants::GetInternetStatus())
    ShowRewardedInterstitialAd();
  else
    showNoRewardedAdDialog();
}

void RewardedAds::ShowRewardedAd() {
  // Set before anything else because CheckWhichAdToShow and RewardedLoadPending read it later,
  // possibly only after the counter has run.
  RewardedAdTypeToShow = "Rewarded";
  if (!AnyReachability()) {
    owner_.StartTask(ShowDialogue(settings_.internetNotAvailable));
    return;
  }
  // The load is requested before the counter comes up, so it can finish while the counter runs.
  // Without a counter panel the choice is made at once from what is loaded by then.
  fullScreen_.RequestRewarded();
  if (engine::SceneObject* counter = settings_.RewardAdsCounter.get())
    counter->SetActive(true);
  else
    CheckWhichAdToShow();
}

void RewardedAds::ShowRewardedInterstitialAdFunc() {
  RewardedAdTypeToShow = "RewardedInterstitial";
  if (!AnyReachability()) {
    owner_.StartTask(ShowDialogue(settings_.internetNotAvailable));
    return;
  }
  fullScreen_.RequestRewardedInterstitial();
  if (engine::SceneObject* counter = settings_.RewardAdsCounter.get())
    counter->SetActive(true);
  else
    CheckWhichAdToShow();
}

// Shows the rewarded format directly, without the alternation in CheckWhichAdToShow; with no ad
// loaded it does nothing.
void RewardedAds::ShowRewardedAdAfterCounter() {
  if (fullScreen_.rewardedAd) ShowRewardedFormat(AdType::REWARDED);
}

bool RewardedAds::IsRewardedAdAvailable() const {
  return fullScreen_.rewardedAd && fullScreen_.rewardedAd->CanShowAd();
}

// Tells only that an ad object is held, whereas IsRewardedAdAvailable also asks CanShowAd.
// CheckWhichAdToShow adds that question itself.
bool RewardedAds::IsRewardedInterstitialAdAvailable() const {
  return static_cast<bool>(fullScreen_.rewardedInterstitialAd);
}

// Any value other than "Rewarded", the empty string included, reports the rewarded interstitial's
// flag.
bool RewardedAds::RewardedLoadPending() const {
  return RewardedAdTypeToShow == "Rewarded" ? fullScreen_.isRewardedAdBeingRequested
                                            : fullScreen_.isRewardedInterstitialAdBeingRequested;
}

void RewardedAds::CheckWhichAdToShow() {
  using P = AdState::RewardedAdsShowState;
  const bool R = IsRewardedAdAvailable();
  const bool I = IsRewardedInterstitialAdAvailable() && fullScreen_.rewardedInterstitialAd->CanShowAd();
  const P prev = AdState::Get().previousRewardedAdShown;
  bool shown = false;
  if (RewardedAdTypeToShow == "Rewarded") {
    // If only one format is ready it is shown, whatever came before. If both are ready they
    // alternate: with "Rewarded" wanted, a previous Rewarded leads to the interstitial, while a
    // previous RewardedInterstitial or None leads to the rewarded ad.
    if (R && (!I || prev == P::RewardedInterstitial || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED);
      shown = true;
    } else if (I && (!R || prev == P::Rewarded || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED_INTERSTITIAL);
      // Set when the format shown is not the one that was asked for.
      loadAllRewardedAds = true;
      shown = true;
    }
  } else if (RewardedAdTypeToShow == "RewardedInterstitial") {
    // The mirror image: with both ready, None or Rewarded before gives the interstitial, and
    // RewardedInterstitial before gives the rewarded ad.
    if (I && (!R || prev == P::Rewarded || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED_INTERSTITIAL);
      shown = true;
    } else if (R && (!I || prev == P::RewardedInterstitial || prev == P::None)) {
      ShowRewardedFormat(AdType::REWARDED);
      loadAllRewardedAds = true;
      shown = true;
    }
  } else {
    // No format has been asked for, so there is neither an ad nor a "no ad" dialog.
    return;
  }
  if (shown) return;
  showNoAdAvailable = false;
  // Forgets the alternation, so the next time both are ready the wanted format goes first.
  AdState::Get().previousRewardedAdShown = P::None;
  showNoRewardedAdDialog();
}

void RewardedAds::ShowRewardedFormat(AdType type) {
  const AdPtr ad = fullScreen_.AdOf(type);
  if (!ad) return;
  fullScreen_.InFlight(type) = false;
  AdState::Get().IsAdWasShowing = true;
  auto session = std::make_shared<RewardSession>();
  session->ad = ad.get();
  // The session must be listed before Show is called, because the close handler finds it there by
  // the ad's address.
  reward_sessions_.push_back(session);
  const bool logs = settings_.showLogs;
  const bool interstitial = type == AdType::REWARDED_INTERSTITIAL;
  engine::Ref<engine::Behaviour> owner(&owner_);
  // May run on the network's thread: atomics only, the rest goes to the main thread.
  ad->Show([session, logs, interstitial, owner, this](const std::string&, double amount) {
    AdState::Get().sawRewarded = true;
    AdState::Get().sawCompleteRewardedAd = true;
    // The order matters: this side sets earned and then reads decided, while Decide sets decided
    // and then reads earned. Whichever way the threads interleave, at least one side sees the
    // other's mark, so an earned reward is not lost; if both see it, Grant lets only one through.
    session->earned = true;
    if (logs) {
      if (interstitial) engine::Log("Rewarded interstitial ad rewarded : " + std::to_string(amount));
      engine::Log(interstitial ? "------ WATCHED REWARDED INTERSTITIAL AD ------"
                               : "------ WATCHED REWARDED AD ------");
    }
    // A reward that arrives after its decision was made still counts, once.
    if (session->decided.load())
      MainThreadDispatcher::Enqueue([owner, this, session] {
        if (owner) Grant(session);
      });
  });
}

// ---- the handlers of a loaded rewarded ad

void RewardedAds::AttachHandlers(AdType type, const AdPtr& ad) {
  engine::Ref<engine::Behaviour> owner(&owner_);
  // Wraps a handler so that the network's call merely queues it. The owner is checked when the
  // queued work runs, not when it is queued, since it may be destroyed in between.
  auto main = [owner, this](std::function<void(RewardedAds&)> fn) {
    return [owner, this, fn = std::move(fn)] {
      MainThreadDispatcher::Enqueue([owner, this, fn] {
        if (owner) fn(*this);
      });
    };
  };
  // The handlers are stored in the ad itself, so a shared pointer captured in them would make the
  // ad keep itself alive.
  std::weak_ptr<services::FullScreenAd> weak = ad;
  if (type == AdType::REWARDED) {
    ad->OnAdImpressionRecorded =
        main([](RewardedAds&) { engine::Log("Rewarded ad recorded an impression."); });
    ad->OnAdClicked = main([](RewardedAds&) { engine::Log("Rewarded ad was clicked."); });
    ad->OnAdFullScreenContentOpened = main([](RewardedAds& r) {
      engine::Log("(------ SHOWING REWARDED AD ------");
      r.fullScreen_.AdOpened("REWARDED");
      // Remembered only when a rewarded interstitial id is configured; without one there is no
      // second format to alternate with.
      if (!r.settings_.ANDROID_Rewarded_Interstitial.empty())
        AdState::Get().previousRewardedAdShown = AdState::RewardedAdsShowState::Rewarded;
      AdEvents::Raise(AdEvent::rewardedAdShowingMethod);
      r.fullScreen_.isRewardedAdBeingRequested = false;
    });
    // The close may come from the network's thread: the decision is handed to the main thread.
    ad->OnAdFullScreenContentClosed = main([key = ad.get()](RewardedAds& r) {
      engine::Log("(------ CLOSED REWARDED AD ------");
      r.fullScreen_.isRewardedAdBeingRequested = false;
      r.QueueRewardDecision(key);
    });
    // This callback receives an error argument that main's wrapper does not take, so it builds the
    // wrapped handler and calls it on the spot.
    ad->OnAdFullScreenContentFailed = [main, key = ad.get()](const services::AdError&) {
      main([key](RewardedAds& r) {
        engine::Log("(------ SHOWING FAILED REWARDED AD ------");
        // Drops the session of an ad that never opened, so that no reward or cancel decision
        // follows for it.
        r.ForgetRewardSession(key);
        r.NoRewardedAdAvailable();
        AdEvents::Raise(AdEvent::rewardedAdShowingFailedMethod);
        r.fullScreen_.isRewardedAdBeingRequested = false;
      })();
    };
    return;
  }
  if (type != AdType::REWARDED_INTERSTITIAL) return;
  ad->OnAdImpressionRecorded =
      main([](RewardedAds&) { engine::Log("Rewarded interstitial ad recorded an impression."); });
  ad->OnAdClicked = main([](RewardedAds&) { engine::Log("Rewarded interstitial ad was clicked."); });
  ad->OnAdFullScreenContentOpened = main([](RewardedAds& r) {
    engine::Log("(------ SHOWING REWARDED INTERSTITIAL AD ------");
    r.fullScreen_.AdOpened("REWARDED_INTERSTITIAL");
    AdState::Get().previousRewardedAdShown = AdState::RewardedAdsShowState::RewardedInterstitial;
    AdEvents::Raise(AdEvent::rewardedInterstitialAdShowingMethod);
    r.fullScreen_.isRewardedInterstitialAdBeingRequested = false;
  });
  ad->OnAdFullScreenContentClosed = main([weak, key = ad.get()](RewardedAds& r) {
    engine::Log("(------ CLOSED REWARDED INTERSTITIAL AD ------");
    r.fullScreen_.isRewardedInterstitialAdBeingRequested = false;
    AdState::Get().IsAdWasShowing = true;
    r.QueueRewardDecision(key);
    // Clears the slot only if it still holds this ad. A newer ad loaded in the meantime is not
    // equal to the locked pointer and stays.
    if (r.fullScreen_.rewardedInterstitialAd == weak.lock()) r.fullScreen_.rewardedInterstitialAd.reset();
  });
  ad->OnAdFullScreenContentFailed = [main, weak, key = ad.get()](const services::AdError&) {
    main([weak, key](RewardedAds& r) {
      engine::Log("(------ SHOWING FAILED REWARDED INTERSTITIAL AD ------");
      r.ForgetRewardSession(key);
      r.NoRewardedAdAvailable();
      AdEvents::Raise(AdEvent::rewardedInterstitialAdShowingFailedMethod);
      if (r.fullScreen_.rewardedInterstitialAd == weak.lock()) r.fullScreen_.rewardedInterstitialAd.reset();
      r.fullScreen_.isRewardedInterstitialAdBeingRequested = false;
    })();
  };
}

// ---- the reward decision

void RewardedAds::ForgetRewardSession(const void* ad) {
  // Looks only at sessions still waiting for their close; one already moved to closed_sessions_
  // keeps its decision.
  std::erase_if(reward_sessions_, [ad](const auto& s) { return s->ad == ad; });
}

void RewardedAds::QueueRewardDecision(const void* ad) {
  // The close of an ad decides that ad's own session, whichever ad is on screen by now.
  auto it = std::find_if(reward_sessions_.begin(), reward_sessions_.end(),
                         [ad](const auto& s) { return s->ad == ad; });
  if (it == reward_sessions_.end()) return;  // closed twice, or never shown with a reward
  // Closed sessions queue in the order of closing, and each decision takes the oldest.
  closed_sessions_.push_back(*it);
  reward_sessions_.erase(it);
  engine::Ref<engine::Behaviour> owner(&owner_);
  MainThreadDispatcher::Enqueue([owner, this] {
    // The task is started only if the owner is still there and enabled when the queued work runs.
    if (engine::Behaviour* b = owner.get(); b && b->IsActiveAndEnabled()) b->StartTask(DecideForReward());
  });
}

engine::Task RewardedAds::DecideForReward() {
  std::shared_ptr<RewardSession> session;
  // The session is taken before the wait, so when two ads close in quick succession each task
  // holds its own. An empty queue leaves it null, and Decide then goes by the shared flag.
  if (!closed_sessions_.empty()) {
    session = closed_sessions_.front();
    closed_sessions_.pop_front();
  }
  // Real seconds, so a frozen game does not hold up the reward. A reward callback that comes
  // during this wait is still seen by Decide.
  co_await engine::WaitForRealSeconds{SaneDelay(settings_.delayForGaveReward)};
  Decide(std::move(session));
}

void RewardedAds::Decide(std::shared_ptr<RewardSession> session) {
  AdState& state = AdState::Get();
  if (session) {
    session->decided = true;
    if (session->earned.load())
      Grant(session);
    else
      CancelRewardedAd();
  } else if (state.sawRewarded.load()) {
    GaveReward();
  } else {
    CancelRewardedAd();
  }
  // Both shared flags are cleared after every decision, so a later one without a session cannot
  // reuse this answer.
  state.sawRewarded = false;
  state.isRewardedAdClosed = false;
}

void RewardedAds::Grant(const std::shared_ptr<RewardSession>& session) {
  // exchange returns the old value: the first caller gets false and goes on, and any later one
  // gets true and stops here.
  if (session->granted.exchange(true)) return;
  GaveReward();
}

// Hands out nothing itself: after the delay it sets the flag that Update or OnFocusRegained waits
// for, depending on the reward mode.
engine::Task RewardedAds::GaveRewardWithDelay() {
  co_await engine::WaitForRealSeconds{SaneDelay(settings_.delayForGaveReward)};
  AdState::Get().isRewardedAdClosed = true;
}

void RewardedAds::Update() {
  // In the per-frame mode the flag is polled and the decision is made without a further delay.
  // Decide clears the flag, so one setting leads to one decision.
  if (settings_.rewardMethod != AdSettings::RewardsMethod::PerFrame ||
      !AdState::Get().isRewardedAdClosed.load())
    return;
  std::shared_ptr<RewardSession> session;
  if (!closed_sessions_.empty()) {
    session = closed_sessions_.front();
    closed_sessions_.pop_front();
  }
  Decide(std::move(session));
}

void RewardedAds::RewardUser() {
  // The mission controller takes the reward; the main menu, which has none, takes it itself.
  struct Receiver {
    const char* type;
    const char* op;
  };
  for (const Receiver& r :
       {Receiver{"GameController", "AddCoinsAfterAd"}, Receiver{"MenuHandler", "GiveRewardAfterAD"}}) {
    if (engine::Component* receiver = FindInScenes(r.type)) {
      // The first receiver found settles the matter: if its operation cannot be called, the
      // function ends without counting a reward and tries neither the next receiver nor the
      // fallback.
      if (!engine::CallOperation(*receiver, r.op)) return;
      ++rewards_granted_;
      engine::Log(std::string("------ REWARD GRANTED (") + r.type + "." + r.op + ") ------");
      return;
    }
  }
  // Reached only when neither receiver type exists in the active or the persistent scene.
  if (AdState::Get().rewardFallback) {
    AdState::Get().rewardFallback();
    ++rewards_granted_;
    return;
  }
  engine::LogWarning("AdController.RewardUser: nothing in this scene takes the reward");
}

void RewardedAds::DontRewardUser() {
  if (engine::Engine* e = engine::Engine::Current()) (void)e->active_scene().name();
}

// ---- no ad

void RewardedAds::showNoRewardedAdDialog() {
  // While an earlier wait is still running, further calls are dropped, so repeated requests lead
  // to one "no ad" message.
  if (engine::Engine* e = engine::Engine::Current();
      e && no_ad_task_.valid() && e->tasks().IsRunning(no_ad_task_))
    return;
  // With the owner disabled no task is started; the outcome is reported at once, without the
  // delay.
  if (!owner_.IsActiveAndEnabled()) {
    NoRewardedAdAvailable();
    return;
  }
  // The object is passed as a parameter and not captured, because a coroutine's parameters are
  // copied into its frame, while the lambda and its captures are gone after this statement, long
  // before the wait ends.
  no_ad_task_ = owner_.StartTask([](RewardedAds* r) -> engine::Task {
    co_await engine::WaitForRealSeconds{SaneDelay(r->settings_.delayForNoReward)};
    r->showNoAdAvailable = false;
    r->NoRewardedAdAvailable();
    r->showNoAdAvailable = true;
  }(this));
}

void RewardedAds::NoRewardedAdAvailable() {
  // A cross-promotion takes the place of the "no ad" event, so RewardedAdNotAvailable and its
  // dialog do not follow. With the link unwired in a release build the answer is false and the
  // event is raised.
  if (CallLink(links_.canShowCrossPromotions)) {
    CallLink(links_.showCrossPromo, true);
    return;
  }
  if (VeltromaAnalysisManager* analytics = settings_.Analytics()) analytics->AdAnalysis("NO_REWARD");
  settings_.Progress("------ NO REWARDED AD AVAILABLE -------");
  AdEvents::Raise(AdEvent::noRewardedVideoMethod);
}

void RewardedAds::RewardedAdNotAvailable() {
  DontRewardUser();
  // The event says only that no ad came, so the connection is checked again here to choose between
  // the two dialogs.
  if (AnyReachability()) {
    engine::Log("Ad Not Available");
    if (owner_.IsActiveAndEnabled()) owner_.StartTask(ShowDialogue(settings_.rewardedAdNotAvailable));
  } else {
    engine::Log("Internet Not Available");
    if (owner_.IsActiveAndEnabled()) owner_.StartTask(ShowDialogue(settings_.internetNotAvailable));
  }
  DontRewardUser();
}

engine::Task RewardedAds::ShowDialogue(std::string dialog) {
  engine::Engine* e = engine::Engine::Current();
  // An empty dialog name in the settings means that no dialog is shown.
  if (!e || dialog.empty()) co_return;
  std::string error;
  engine::Ref<engine::SceneObject> shown(e->Instantiate(dialog, nullptr, &error));
  if (!shown) {
    engine::LogWarning("AdController: dialog \"" + dialog + "\" unavailable (" + error + ")");
    co_return;
  }
  // Keeps the dialog through a scene change during the ten seconds below.
  shown->DontDestroyOnLoad();
  // Game seconds: while the game stands still (a paused game, a result panel) the dialog stays
  // until its OK button or the game moving on again.
  co_await engine::WaitForSeconds{10};
  // The reference is empty if the dialog was destroyed during the wait, for instance by its own
  // button.
  if (engine::SceneObject* o = shown.get()) engine::Destroy(o);
}
