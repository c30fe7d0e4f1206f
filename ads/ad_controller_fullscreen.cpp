// The full-screen half of the controller: ShowAd and ChangeState, the load family of the four
// loadable formats (display: static, interstitial; rewarded: rewarded, rewarded interstitial)
// with the start-up chaining and the deferral queue between the families, the count-down panel
// before a static or interstitial ad, the loading screen, the cross-promotion fallback, the
// event handlers every loaded ad gets and the static events others follow the ads through.
//
// Threads: the ads network may answer a load or raise an ad's event on its own thread. Every
// answer is handed to the main thread before it touches the controller; only the reward
// callback (ad_controller_rewarded.cpp) sets atomics where it arrives.
#include <algorithm>
#include <chrono>

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/ad_panels.h"
#include "ads/cross_promo_manager.h"
#include "ads/main_thread_dispatcher.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/scene_file/field_reader.h"
#include "services/ads_network.h"

namespace {

using AdType = AdController::AdType;
using AdEvent = AdController::AdEvent;

// The subscribers of one event as pairs of id and handler, in the order they were added, which is
// also the order Raise calls them in.
struct EventList {
  std::vector<std::pair<int, std::function<void()>>> handlers;
};
// Indexed by the event's number, with Count as the size, so Count has to stay above the real
// events in the enum.
EventList g_events[static_cast<int>(AdEvent::Count)];  // main thread only
// Starts at 1 because AddEvent answers 0 for a refused subscription. The counter is shared by the
// events, so two of them do not hand out the same id.
int g_next_event_id = 1;

// Position in the four-entry load tables. The clamp keeps an unexpected number inside them: -1
// gives 0 and 4 gives 3.
int Index(AdType type) { return std::clamp(static_cast<int>(type), 0, 3); }

// The texts of each loadable format, in AdType order.
struct FormatTexts {
  const char* request;
  const char* fail_prefix;
  const char* null_ad;
  const char* loaded_prefix;
  const char* loaded;
  const char* load_failed;
  // OnLoaded raises these through the table, which lets one method serve the four formats.
  AdEvent loaded_event, failed_event;
};
// Looked up by the type's number, so an entry out of place would log and raise another format's
// events without a compile error.
constexpr FormatTexts kTexts[4] = {
    {"------ REQUESTING STATIC AD -------", "STATIC ad failed to load an ad with error : ",
     "Unexpected error: STATIC load event fired with null ad and null error.",
     "STATIC ad loaded with response : ", "------ STATIC AD LOADED -------",
     "(------  LOAD FAILED STATIC AD ------", AdEvent::staticAdLoadMethod, AdEvent::staticAdLoadFailedMethod},
    {"------ REQUESTING INTERSITIAL AD -------", "Interstitial ad failed to load an ad with error : ",
     "Unexpected error: Interstitial load event fired with null ad and null error.",
     "Interstitial ad loaded with response : ", "(------ INTERSTITIAL AD LOADED ------",
     "(------ LOAD FAILED INTERSTITIAL AD ------", AdEvent::videoAdLoadMethod,
     AdEvent::videoAdLoadFailedMethod},
    {"------ REQUESTING REWARDED AD -------", "Rewarded ad failed to load an ad with error : ",
     "Unexpected error: Rewarded load event fired with null ad and null error.",
     "Rewarded ad loaded with response : ", "(------ REWARDED AD LOADED ------",
     "(------ LOAD FAILED REWARDED AD ------", AdEvent::rewardedAdLoadMethod,
     AdEvent::rewardedAdLoadFailedMethod},
    {"------ REQUESTING REWARDED INTERSTITIAL AD -------",
     "Rewarded interstitial ad failed to load an ad with error : ",
     "Unexpected error: Rewarded interstitial load event fired with null ad and null error.",
     "Rewarded interstitial ad loaded with response : ", "(------ REWARDED INTERSTITIAL AD LOADED ------",
     "(------ LOAD FAILED REWARDED INTERSTITIAL AD ------", AdEvent::rewardedInterstitialAdLoadMethod,
     AdEvent::rewardedInterstitialAdLoadFailedMethod},
};

// Static and interstitial ads are the same format to the network. They differ here by their unit
// id and by the flags, holder and events kept for each.
services::AdFormat NetworkFormat(AdType type) {
  switch (type) {
    case AdType::REWARDED:
      return services::AdFormat::Rewarded;
    case AdType::REWARDED_INTERSTITIAL:
      return services::AdFormat::RewardedInterstitial;
    case AdType::OPEN_AD:
      return services::AdFormat::AppOpen;
    default:
      return services::AdFormat::Interstitial;
  }
}

// Splits the loadable formats into the two families that LoadFormat keeps apart outside the
// start-up chain.
bool IsDisplay(AdType type) { return type == AdType::STATIC || type == AdType::INTERSTITIAL; }

// Does nothing when the type is not queued, so callers need not test first.
void Unqueue(std::vector<AdType>& queue, AdType type) { std::erase(queue, type); }
bool Queued(const std::vector<AdType>& queue, AdType type) {
  return std::find(queue.begin(), queue.end(), type) != queue.end();
}

std::string ResponseText(const services::FullScreenAd& ad) {
  const services::ResponseInfo& r = ad.GetResponseInfo();
  return r.response_id + " (" + r.mediation_adapter_class_name + ")";
}

}  // namespace

// ---- static events

int AdController::AddEvent(AdEvent event, std::function<void()> handler) {
  const int i = static_cast<int>(event);
  // An empty handler is refused because Raise calls handlers without testing them, and calling an
  // empty std::function throws. The 0 matches no subscription.
  if (i < 0 || i >= static_cast<int>(AdEvent::Count) || !handler) return 0;
  const int id = g_next_event_id++;
  g_events[i].handlers.emplace_back(id, std::move(handler));
  return id;
}

void AdController::RemoveEvent(AdEvent event, int id) {
  const int i = static_cast<int>(event);
  if (i < 0 || i >= static_cast<int>(AdEvent::Count)) return;
  // An id that is not in this event's list, 0 included, erases nothing, so a second removal has no
  // effect.
  std::erase_if(g_events[i].handlers, [id](const auto& h) { return h.first == id; });
}

bool AdController::HasSubscribers(AdEvent event) {
  const int i = static_cast<int>(event);
  return i >= 0 && i < static_cast<int>(AdEvent::Count) && !g_events[i].handlers.empty();
}

void AdController::Raise(AdEvent event) {
  if (!HasSubscribers(event)) return;
  // A copy: a handler may add or remove subscriptions.
  const auto handlers = g_events[static_cast<int>(event)].handlers;
  // Since the copy is what runs, a handler removed by an earlier one during this raise is still
  // called this time, and one added now is first called at the next raise.
  for (const auto& h : handlers) h.second();
}

void AdController::ClearEvents() {
  // The controller's own four subscriptions go as well; they come back at the next OnEnable.
  for (EventList& e : g_events) e.handlers.clear();
}

double AdController::WallClock() {
  if (wallClock) return wallClock();
  // Seconds since the epoch by the system clock, not a steady one, so the result jumps when the
  // device's time is changed.
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// ---- lifecycle of the full-screen half

void AdController::SetUpFullScreenPanels() {
  // With these three assigned in the scene, the template is not instantiated at all.
  if (AdsCounterPanel && RewardConfirmationPanel && RewardAdsCounter) return;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  std::string error;
  engine::SceneObject* panels = engine->Instantiate("FullScreenAdPanels", scene_object(), &error);
  AdPanels* rig = panels ? panels->GetComponent<AdPanels>() : nullptr;
  if (!rig) {
    // An instance without the AdPanels component offers nothing to use, so it is destroyed instead
    // of being left in the scene.
    if (panels) engine->Destroy(panels);
    engine::LogWarning("FullScreenAdPanels template unavailable (" + error +
                       "); ads are shown without the count-down and confirmation panels");
    return;
  }
  // Filled piece by piece, so a panel assigned in the scene wins over the one from the template.
  if (!AdsCounterPanel) AdsCounterPanel = rig->counter;
  if (!RewardConfirmationPanel) RewardConfirmationPanel = rig->confirmation;
  if (!RewardConfirmationText) RewardConfirmationText = rig->confirmationText;
  if (!RewardAdsCounter) RewardAdsCounter = rig->rewardCounter;
  // The panels start hidden, the designer's own included. EnableCounterBeforeAd switches the
  // counter on when an ad is about to come.
  for (engine::SceneObject* o :
       {AdsCounterPanel.get(), RewardConfirmationPanel.get(), RewardAdsCounter.get()})
    if (o) o->SetActive(false);
}

void AdController::OnEnable() {
  if (duplicate_) return;
  // The event table is global and can outlast the controller, so the handlers hold a Ref and not
  // this; with the controller gone they do nothing.
  engine::Ref<AdController> self(this);
  auto on = [self](void (AdController::*fn)()) {
    return [self, fn] {
      if (AdController* c = self.get()) (c->*fn)();
    };
  };
  // The ids are stored so that OnDisable can undo exactly these subscriptions. Without that,
  // disabling and enabling again would subscribe twice, and one reward event would run RewardUser
  // twice.
  loading_subscription_ = AddEvent(AdEvent::adsLoadingUIMethod, on(&AdController::OnAdLoadingComplete));
  reward_subscriptions_[0] = AddEvent(AdEvent::gaveRewardMethod, on(&AdController::RewardUser));
  reward_subscriptions_[1] = AddEvent(AdEvent::cancelRewardedAdMethod, on(&AdController::DontRewardUser));
  reward_subscriptions_[2] =
      AddEvent(AdEvent::noRewardedVideoMethod, on(&AdController::RewardedAdNotAvailable));
}

void AdController::OnDisable() {
  RemoveEvent(AdEvent::adsLoadingUIMethod, loading_subscription_);
  RemoveEvent(AdEvent::gaveRewardMethod, reward_subscriptions_[0]);
  RemoveEvent(AdEvent::cancelRewardedAdMethod, reward_subscriptions_[1]);
  RemoveEvent(AdEvent::noRewardedVideoMethod, reward_subscriptions_[2]);
  // Back to 0, the id that matches no subscription, so a repeated OnDisable finds nothing to
  // remove.
  loading_subscription_ = 0;
  for (int& id : reward_subscriptions_) id = 0;
}

// ---- what the game calls

void AdController::ShowAd(AdType type) {
  switch (type) {
    case AdType::STATIC:
      // A static ad needs the stored ad preference, canShowAds, internet and the format's own
      // switch. If one of them fails, a promotion is offered instead, which makes its own checks.
      if (AdConstants::shouldDisplayAds() && canShowAds && AdConstants::GetInternetStatus() &&
          AdConstants::showStaticAd)
        ShowStaticAd(false);
      else
        ShowCrossPromo(false);
      break;
    case AdType::INTERSTITIAL:
      // There are two fallbacks. With the format switched on and another condition failing, a
      // promotion is tried; with the format switched off, the request turns into a static ad,
      // which goes through the static checks above.
      if (AdConstants::shouldDisplayAds() && canShowAds && AdConstants::GetInternetStatus() &&
          AdConstants::showInterstitialAd)
        ShowInterstitialAd(false);
      else if (AdConstants::showInterstitialAd)
        ShowCrossPromo(false);
      else
        ShowAd(AdType::STATIC);
      break;
    case AdType::REWARDED:
      // The ad-removal preference is not tested, so rewarded ads stay on offer after disableAds.
      // With this format switched off and rewarded interstitials on, that format takes over; in
      // the remaining cases RewardedAdNotAvailable runs.
      if (canShowAds && AdConstants::GetInternetStatus() && AdConstants::showRewardedAd)
        ShowRewardedAd();
      else if (!AdConstants::showRewardedAd && AdConstants::showRewardedInterstitialAd)
        ShowAd(AdType::REWARDED_INTERSTITIAL);
      else
        RewardedAdNotAvailable();
      break;
    case AdType::REWARDED_INTERSTITIAL:
      ShowRewardedAdWithOrWithoutConfirmatation(true);
      break;
    case AdType::OPEN_AD:
      // There is no fallback here: an app-open ad that may not be shown, or is still being
      // requested, is passed over without a promotion.
      if (canShowAds && AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() &&
          !isOpenAdBeingRequested && AdConstants::showAppOpenAd)
        ShowAdIfAvailable();
      break;
    default:
      engine::LogWarning("AdController.ShowAd: there is no ad type " +
                         std::to_string(static_cast<int>(type)));
      break;
  }
}

void AdController::ChangeState() {
  using S = AdConstants::States;
  switch (AdConstants::currentState) {
    case S::OnGameOver:
      // Goes through ShowAd, so with interstitials switched off a game over still asks for a
      // static ad.
      ShowAd(AdType::INTERSTITIAL);
      break;
    case S::OnBecomeActive:
      if (showAdsOnBecomeActive) ShowAd(AdType::STATIC);
      break;
    case S::OnPlaying:
    case S::OnMainMenu:
    case S::OnHalfSummaryMenu:
      ShowAd(AdType::STATIC);
      break;
    case S::OnPause:
      ShowAd(staticAdCount % 2 != 0 ? AdType::STATIC : AdType::INTERSTITIAL);
      // Wraps instead of overflowing; an odd start keeps the alternation beginning with static.
      staticAdCount = staticAdCount == std::numeric_limits<int>::max() ? 1 : staticAdCount + 1;
      break;
    case S::OnRewarded:
      ShowAd(AdType::REWARDED);
      break;
    case S::OnRewardedInterstitial:
      ShowAd(AdType::REWARDED_INTERSTITIAL);
      break;
    case S::OnMoreGames:
    case S::Default:
      break;
  }
}

// ---- the load family

AdController::AdPtr& AdController::AdOf(AdType type) {
  // Returns the holder itself by reference, so that LoadFormat and OnLoaded can replace or empty
  // it. A type without a case gets the static ad's holder.
  switch (type) {
    case AdType::INTERSTITIAL:
      return interstitialAd;
    case AdType::REWARDED:
      return rewardedAd;
    case AdType::REWARDED_INTERSTITIAL:
      return rewardedInterstitialAd;
    case AdType::OPEN_AD:
      return openAd;
    default:
      return staticAd;
  }
}

bool& AdController::InFlight(AdType type) {
  // App-open ads have no case and would get the static flag; their own flag is
  // isOpenAdBeingRequested, so OPEN_AD must not be passed here.
  switch (type) {
    case AdType::INTERSTITIAL:
      return isInterstitialAdBeingRequested;
    case AdType::REWARDED:
      return isRewardedAdBeingRequested;
    case AdType::REWARDED_INTERSTITIAL:
      return isRewardedInterstitialAdBeingRequested;
    default:
      return isStaticAdBeingRequested;
  }
}

void AdController::LoadAd(AdType type) {
  switch (type) {
    case AdType::STATIC:
      RequestStatic();
      break;
    case AdType::INTERSTITIAL:
      RequestInterstitial();
      break;
    case AdType::REWARDED:
      RequestRewarded();
      break;
    case AdType::REWARDED_INTERSTITIAL:
      RequestRewardedInterstitial();
      break;
    case AdType::OPEN_AD:
      RequestAndLoadOpenAd();
      break;
    default:
      engine::LogWarning("AdController.LoadAd: there is no ad type " +
                         std::to_string(static_cast<int>(type)));
      break;
  }
}

void AdController::RequestStatic() {
  // Returning here does not stop the start-up chain: the request already in flight carries it on
  // when FollowUp handles its answer.
  if (isStaticAdBeingRequested) return;
  if (ANDROID_Static.empty() || !AdConstants::shouldDisplayAds() || !AdConstants::GetInternetStatus() ||
      !AdConstants::showStaticAd) {
    // In the start-up chain one load leads to the next. A format that cannot be requested gets no
    // answer, so it has to pass the turn on itself or the interstitial would not be loaded.
    if (Chaining()) {
      isStaticAdBeingRequested = false;
      RequestInterstitial();
    }
    return;
  }
  LoadFormat(AdType::STATIC);
}

void AdController::RequestInterstitial() {
  // No turn is passed on when this is refused: the chain goes from rewarded to static to
  // interstitial, and nothing here follows the interstitial.
  if (ANDROID_Interstitial.empty() || !AdConstants::shouldDisplayAds() || !AdConstants::GetInternetStatus() ||
      isInterstitialAdBeingRequested || !AdConstants::showInterstitialAd)
    return;
  LoadFormat(AdType::INTERSTITIAL);
}

void AdController::RequestRewarded() {
  // Rewarded ads are loaded whatever the ad-removal preference says. If the request cannot go out
  // during start-up, the chain moves to the static ad at once, as FollowUp would do after an
  // answer.
  if (ANDROID_Rewarded.empty() || !AdConstants::GetInternetStatus() || isRewardedAdBeingRequested ||
      !AdConstants::showRewardedAd) {
    if (Chaining()) RequestStatic();
    return;
  }
  LoadFormat(AdType::REWARDED);
}

void AdController::RequestRewardedInterstitial() {
  if (ANDROID_Rewarded_Interstitial.empty() || !AdConstants::GetInternetStatus() ||
      isRewardedInterstitialAdBeingRequested || !AdConstants::showRewardedInterstitialAd) {
    // No answer will come for a format that cannot be requested, so the flags FollowUp would set
    // after one are set here. Otherwise the first flow would not be marked done on this path.
    if (Chaining()) {
      isFirstAdsFlowdone = true;
      canShowAds = true;
    }
    return;
  }
  LoadFormat(AdType::REWARDED_INTERSTITIAL);
}

void AdController::LoadFormat(AdType type) {
  // Outside the start-up chain a format waits while the other family has a load in flight, with
  // one queue entry per type at most. If a rewarded ad is loading and RequestStatic is called
  // twice, STATIC is queued once, and FollowUp sends it when the rewarded family is idle. During
  // start-up the chain sets the order, so the queue is not used.
  if (!Chaining()) {
    const bool other_family_loading =
        IsDisplay(type) ? isRewardedAdBeingRequested || isRewardedInterstitialAdBeingRequested
                        : isStaticAdBeingRequested || isInterstitialAdBeingRequested;
    if (other_family_loading) {
      if (!Queued(methodstobeloaded, type)) methodstobeloaded.push_back(type);
      return;
    }
    // The request goes out now; an entry left over from an earlier deferral would load the same
    // format a second time.
    Unqueue(methodstobeloaded, type);
  }
  const int i = Index(type);
  Progress(kTexts[i].request);
  // The held ad goes before the new request is sent, so until the answer arrives, and after a
  // failed one, there is no ad of this type to show.
  if (AdPtr& previous = AdOf(type)) {
    previous->Destroy();
    previous.reset();
  }
  // Numbers the requests of one format so that a late answer can be recognised. If requests 4 and
  // 5 are both out, the answer to 4 no longer matches the counter and OnLoaded discards it.
  const uint64_t attempt = ++load_attempt_[i];
  InFlight(type) = true;
  // The last branch stands for the rewarded interstitial, which holds because the four Request
  // methods are what calls this, each with its own type.
  const std::string& unit = type == AdType::STATIC         ? ANDROID_Static
                            : type == AdType::INTERSTITIAL ? ANDROID_Interstitial
                            : type == AdType::REWARDED     ? ANDROID_Rewarded
                                                           : ANDROID_Rewarded_Interstitial;
  // The answer may come after the controller is destroyed, so the callback carries a Ref and tests
  // it on the main thread.
  engine::Ref<AdController> self(this);
  services::AdsNetwork::Instance().Load(
      NetworkFormat(type), unit,
      [self, type, attempt](std::shared_ptr<services::FullScreenAd> ad, const services::AdError* error) {
        // The message is copied while the callback runs, because the error is passed by pointer
        // and need not exist any more when the queued call is made.
        MainThreadDispatcher::Enqueue([self, type, attempt, ad, failed = error != nullptr,
                                       text = error ? error->message : std::string()] {
          if (AdController* c = self.get()) c->OnLoaded(type, attempt, ad, failed, text);
        });
      });
}

void AdController::OnLoaded(AdType type, uint64_t attempt, AdPtr ad, bool failed, const std::string& error) {
  const int i = Index(type);
  // An answer to a request that a later one replaced: that later answer decides.
  if (attempt != load_attempt_[i]) {
    // The late ad has no holder to go to, so it is destroyed here. Flags, events and queue are
    // left to the current request.
    if (ad) ad->Destroy();
    return;
  }
  bool live = true;
  if (failed) {
    engine::LogError(kTexts[i].fail_prefix + error);
    live = false;
  } else if (!ad) {
    engine::LogError(kTexts[i].null_ad);
    live = false;
  }
  bool* loaded_flag = type == AdType::STATIC         ? &isStaticAdLoaded
                      : type == AdType::INTERSTITIAL ? &isInterstitialLoaded
                      : type == AdType::REWARDED     ? &isRewardedAdLoaded
                                                     : &isRewardedInterstitialLoaded;
  if (live) {
    engine::Log(kTexts[i].loaded_prefix + ResponseText(*ad));
    // Stored before the event is raised, so a subscriber that asks whether an ad is available
    // already gets the new state.
    AdOf(type) = ad;
    engine::Log(kTexts[i].loaded);
    *loaded_flag = true;
    // Has to be cleared before FollowUp. A queued static request sent while the rewarded flag was
    // still set would be put straight back into the queue by LoadFormat.
    InFlight(type) = false;
    Raise(kTexts[i].loaded_event);
    FollowUp(type);
    RegisterHandlers(type, ad);
    return;
  }
  engine::Log(kTexts[i].load_failed);
  if (AdPtr& held = AdOf(type)) {
    held->Destroy();
    held.reset();
  }
  *loaded_flag = true;
  InFlight(type) = false;
  Raise(kTexts[i].failed_event);
  // A failed load moves the chain on just as a successful one does, so one missing ad does not
  // hold up the formats behind it.
  FollowUp(type);
}

void AdController::FollowUp(AdType type) {
  auto issue_queued_display = [this] {
    // The entry is taken off before the request is made, so a request that has to wait again can
    // be queued afresh. The static load this may start does not hold back the interstitial below,
    // since both belong to the same family.
    if (Queued(methodstobeloaded, AdType::STATIC)) {
      Unqueue(methodstobeloaded, AdType::STATIC);
      RequestStatic();
    }
    if (Queued(methodstobeloaded, AdType::INTERSTITIAL)) {
      Unqueue(methodstobeloaded, AdType::INTERSTITIAL);
      RequestInterstitial();
    }
  };
  auto drop_queued_rewarded = [this] {
    Unqueue(methodstobeloaded, AdType::REWARDED);
    Unqueue(methodstobeloaded, AdType::REWARDED_INTERSTITIAL);
  };
  switch (type) {
    case AdType::STATIC:
      if (Chaining())
        RequestInterstitial();
      else if (!isInterstitialAdBeingRequested)
        drop_queued_rewarded();
      break;
    case AdType::INTERSTITIAL:
      if (!Chaining() && !isStaticAdBeingRequested) drop_queued_rewarded();
      break;
    case AdType::REWARDED:
      // Showing is allowed from the first rewarded answer on, whether it brought an ad or a
      // failure.
      canShowAds = true;
      // Outside the chain both rewarded formats must be idle before the waiting display requests
      // go out, or LoadFormat would defer them again.
      if (Chaining())
        RequestStatic();
      else if (!isRewardedInterstitialAdBeingRequested)
        issue_queued_display();
      break;
    case AdType::REWARDED_INTERSTITIAL:
      // An answer of either kind ends the first flow, matching the branch in
      // RequestRewardedInterstitial for a format that cannot be requested.
      if (Chaining()) {
        isFirstAdsFlowdone = true;
        canShowAds = true;
      } else if (!isRewardedAdBeingRequested) {
        issue_queued_display();
      }
      break;
    default:
      break;
  }
}

// ---- showing static and interstitial ads

void AdController::ShowStatic() {
  // Requires a held ad, so unlike ShowAd this neither offers a promotion nor starts a load when
  // there is none. If the held ad turns out not to be showable, ShowStaticAd still does both.
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && staticAd) ShowStaticAd(false);
}

void AdController::ShowInterstitial() {
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && interstitialAd)
    ShowInterstitialAd(false);
}

void AdController::ShowStaticAd(bool) {
  // Recorded before the ready test, because OnAdLoadingComplete uses it to decide which format to
  // show once the loading screen is gone.
  cur_AdType = AdType::STATIC;
  if (staticAd && staticAd->CanShowAd()) {
    // Tells ShowAdAfterTheCounter, which may run much later, what to show; it compares this exact
    // string.
    adtypeToShow = "Static";
    EnableCounterBeforeAd();
    return;
  }
  // With no ad ready, a promotion fills the moment and a load is requested so that a later call
  // can succeed. RequestStatic ignores the call if a static load is already in flight.
  ShowCrossPromo(false);
  RequestStatic();
  Progress("------ STATIC AD IS NOT READY YET -------");
}

void AdController::ShowInterstitialAd(bool) {
  cur_AdType = AdType::INTERSTITIAL;
  if (interstitialAd && interstitialAd->CanShowAd()) {
    // The spelling works as a key, not as text for display: ShowAdAfterTheCounter tests for the
    // same string, so the two places have to change together.
    adtypeToShow = "Interstial";
    EnableCounterBeforeAd();
    return;
  }
  ShowCrossPromo(false);
  RequestInterstitial();
  Progress("------ INTERSTITIAL AD IS NOT READY YET -------");
}

// True means an ad is held; whether it can be shown now is a further question, which ShowStaticAd
// puts to CanShowAd.
bool AdController::IsStaticAdAvailable() const { return static_cast<bool>(staticAd); }
bool AdController::IsInterstitialAdAvailable() const { return static_cast<bool>(interstitialAd); }

void AdController::DestroyStaticAd() {
  // No new ad is requested here, so the holder stays empty until something asks for a load or a
  // show.
  if (staticAd) staticAd->Destroy();
  staticAd.reset();
}

void AdController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
}

void AdController::EnableCounterBeforeAd() {
  // With a panel this returns at once and the ad is not yet shown; ShowAdAfterTheCounter has to be
  // called when the count-down is over.
  if (engine::SceneObject* panel = AdsCounterPanel.get()) {
    panel->SetActive(true);
    return;
  }
  // Without a panel in this scene the ad comes at once.
  ShowAdAfterTheCounter();
}

void AdController::ShowAdAfterTheCounter() {
  // A name that matches none of the three shows nothing.
  if (adtypeToShow == "Interstial")
    ShowInterstitialAfterCounter();
  else if (adtypeToShow == "Static")
    ShowStaticAdAfterCounter();
  else if (adtypeToShow == "Rewarded")
    ShowRewardedAdAfterCounter();
}

void AdController::ShowInterstitialAfterCounter() {
  isInterstitialAdBeingRequested = false;
  AdConstants::IsAdWasShowing = true;
  // Tested again because the count-down takes time, and the ad may have been destroyed since
  // ShowInterstitialAd looked at it.
  if (interstitialAd) interstitialAd->Show();
}

void AdController::ShowStaticAdAfterCounter() {
  isStaticAdBeingRequested = false;
  AdConstants::IsAdWasShowing = true;
  if (staticAd) staticAd->Show();
}

void AdController::ShowRewardedAdAfterCounter() {
  if (rewardedAd) ShowRewardedFormat(AdType::REWARDED);
}

// ---- loading screen

void AdController::ShowAdsLoadingUI() {
  engine::Engine* engine = engine::Engine::Current();
  // One loading screen at a time: a call while one is up does nothing.
  if (!engine || loading_ui_) return;
  std::string error;
  engine::SceneObject* ui = engine->Instantiate("AdsLoadingUI", scene_object(), &error);
  if (!ui) {
    engine::LogWarning("AdsLoadingUI template unavailable (" + error + ")");
    return;
  }
  loading_ui_ = ui;
}

void AdController::DestroyAdsLoadingUI() {
  if (engine::SceneObject* ui = loading_ui_.get()) engine::Destroy(ui);
  loading_ui_.reset();
  // Raised even when no screen was up. OnAdLoadingComplete is subscribed to this event in
  // OnEnable, so taking the loading screen away is what leads on to the ad.
  Raise(AdEvent::adsLoadingUIMethod);
}

void AdController::OnAdLoadingComplete() {
  // Shows the format asked for last, through the same path as a first request, so an ad that is
  // still not ready leads to a promotion and a new load. Rewarded and app-open types have no
  // branch and nothing happens for them.
  if (cur_AdType == AdType::INTERSTITIAL) {
    Progress("------ Loading Complete For INTERSTITIAL AD -------");
    ShowInterstitialAd(false);
  } else if (cur_AdType == AdType::STATIC) {
    Progress("------ Loading Complete For STATIC AD -------");
    ShowStaticAd(false);
  }
}

// ---- cross-promotion fallback

bool AdController::CanShowCrossPromotions() const {
  // Three things are needed: the designer's setting, something that can show a promotion (the hook
  // or the manager), and internet.
  return showCrossPromotions && (crossPromotionHook || crossPromoManager) && AdConstants::GetInternetStatus();
}

void AdController::ShowCrossPromo(bool isRewarded) {
  if (!(AdConstants::GetInternetStatus() || isRewarded) || !CanShowCrossPromotions()) return;
  // The hook comes first; while it is set, the manager is not asked.
  if (crossPromotionHook)
    crossPromotionHook(isRewarded);
  else if (CrossPromoManager* m = crossPromoManager.get())
    m->ShowCrossPromo(isRewarded);
}

// ---- event handlers of every loaded full-screen ad

void AdController::Paid(AdType type, const services::AdValue& value) {
  static const char* kLines[] = {
      "(------ PAID EVENT STATIC AD ------", "(------ PAID EVENT INTERSTITIAL AD ------",
      "(------ PAID EVENT REWARDED AD ------", "(------ PAID EVENT REWARDED INTERSTITIAL AD ------",
      "------ PAID EVENT OPEN AD -------"};
  // Read by the type's number like the load table, but with a fifth entry, because app-open ads
  // are paid for too. The clamp below therefore runs to 4 and not 3.
  static const char* kNames[] = {"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"};
  const int i = std::clamp(static_cast<int>(type), 0, 4);
  if (type == AdType::REWARDED_INTERSTITIAL)
    engine::Log("Rewarded interstitial ad paid " + std::to_string(value.value_micros) + " " +
                value.currency_code + ".");
  // With the setting off, reporting stops here; the amount of a rewarded interstitial has been
  // logged already.
  if (!sendAdPaidEvents) return;
  engine::Log(kLines[i]);
  VeltromaAnalysisManager* analytics = Analytics();
  if (!analytics) return;
  analytics::ResponseInfo info;
  // The holder can be empty by now, for example after a rewarded interstitial has closed; the
  // adapter name then stays empty and the payment is still reported.
  if (const AdPtr& held = AdOf(type))
    info.MediationAdapterClassName = held->GetResponseInfo().mediation_adapter_class_name;
  analytics::AdValue v;
  v.Value = value.value_micros;
  v.CurrencyCode = value.currency_code;
  // The network gives the precision as a plain number. Clamping keeps the cast within 0 to 3, so 7
  // becomes 3 and -1 becomes 0.
  v.Precision = static_cast<analytics::PrecisionType>(std::clamp(value.precision, 0, 3));
  analytics->PaidAdAnalytics(kNames[i], info, v);
}

void AdController::AdOpened(const std::string& name) {
  if (VeltromaAnalysisManager* analytics = Analytics()) analytics->AdAnalysis(name);
}

void AdController::RegisterHandlers(AdType type, const AdPtr& ad) {
  engine::Ref<AdController> self(this);
  // Each handler runs on the main thread, whichever thread the network raised it on; a handler
  // of an ad the controller no longer holds (replaced by a newer load) still runs, as the
  // network would run it.
  auto main = [self](std::function<void(AdController&)> fn) {
    // Two functions are nested here. The outer one is what the network calls, and it just queues
    // the inner one; the inner one runs on the main thread and looks the controller up at that
    // moment, so an event that arrives after its destruction is dropped.
    return [self, fn = std::move(fn)] {
      MainThreadDispatcher::Enqueue([self, fn] {
        if (AdController* c = self.get()) fn(*c);
      });
    };
  };
  // Written out by hand because the wrapper above passes no arguments on; the value is copied into
  // the queued call.
  ad->OnAdPaid = [self, type](const services::AdValue& value) {
    MainThreadDispatcher::Enqueue([self, type, value] {
      if (AdController* c = self.get()) c->Paid(type, value);
    });
  };
  // The handlers are stored in the ad itself, so a shared pointer captured by them would keep the
  // ad alive through its own callbacks.
  std::weak_ptr<services::FullScreenAd> weak = ad;
  switch (type) {
    case AdType::STATIC:
      ad->OnAdImpressionRecorded =
          main([](AdController&) { engine::Log("Static ad recorded an impression."); });
      ad->OnAdClicked = main([](AdController&) { engine::Log("Static ad was clicked."); });
      ad->OnAdFullScreenContentOpened = main([](AdController& c) {
        engine::Log("(------ SHOWING STATIC AD ------");
        c.AdOpened("STATIC");
        c.isStaticAdBeingRequested = false;
        c.StaticAdShowing();
      });
      ad->OnAdFullScreenContentClosed = main([](AdController& c) {
        engine::Log("(------ CLOSED STATIC AD ------");
        // Cleared first, because RequestStatic returns at once while the flag is set. The request
        // below then destroys the ad that has just closed and loads the next.
        c.isStaticAdBeingRequested = false;
        AdConstants::IsAdWasShowing = true;
        c.RequestStatic();
        c.StaticAdClosed();
      });
      // This event carries an error, which the wrapped handlers do not accept. The lambda
      // therefore builds a wrapped handler when the event comes and calls it at once, which queues
      // the work; the error itself is not used.
      ad->OnAdFullScreenContentFailed = [main](const services::AdError&) {
        main([](AdController& c) {
          engine::Log("(------ SHOWING FAILED STATIC AD ------");
          c.isStaticAdBeingRequested = false;
          // No new load is requested here; the next ShowStaticAd that finds no showable ad asks
          // for one.
          c.StaticAdShowingFailed();
        })();
      };
      break;
    case AdType::INTERSTITIAL:
      ad->OnAdImpressionRecorded =
          main([](AdController&) { engine::Log("Interstitial ad recorded an impression."); });
      ad->OnAdClicked = main([](AdController&) { engine::Log("Interstitial ad was clicked."); });
      ad->OnAdFullScreenContentOpened = main([](AdController& c) {
        engine::Log("(------ SHOWING INTERSTITIAL AD ------");
        c.AdOpened("INTERSTITIAL");
        c.isInterstitialAdBeingRequested = false;
        c.VideoAdShowing();
      });
      ad->OnAdFullScreenContentClosed = main([](AdController& c) {
        engine::Log("(------ CLOSED INTERSTITIAL AD ------");
        c.isInterstitialAdBeingRequested = false;
        AdConstants::IsAdWasShowing = true;
        // Subscribers hear of the close before the next load is requested. For a static ad it is
        // the other way round, so a static subscriber may find the holder already emptied.
        c.VideoAdClosed();
        c.RequestInterstitial();
      });
      ad->OnAdFullScreenContentFailed = [main](const services::AdError&) {
        main([](AdController& c) {
          engine::Log("(------ SHOWING FAILED INTERSTITIAL AD ------");
          c.isInterstitialAdBeingRequested = false;
          c.VideoAdShowingFailed();
        })();
      };
      break;
    case AdType::REWARDED:
      ad->OnAdImpressionRecorded =
          main([](AdController&) { engine::Log("Rewarded ad recorded an impression."); });
      ad->OnAdClicked = main([](AdController&) { engine::Log("Rewarded ad was clicked."); });
      ad->OnAdFullScreenContentOpened = main([](AdController& c) {
        engine::Log("(------ SHOWING REWARDED AD ------");
        c.AdOpened("REWARDED");
        // Without a rewarded interstitial unit there is no second rewarded format, so the one
        // shown last is not recorded.
        if (!c.ANDROID_Rewarded_Interstitial.empty())
          AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::Rewarded;
        c.RewardedAdShowing();
        c.isRewardedAdBeingRequested = false;
      });
      // The close may come from the network's thread: the decision is handed to the main thread.
      ad->OnAdFullScreenContentClosed = main([key = ad.get()](AdController& c) {
        engine::Log("(------ CLOSED REWARDED AD ------");
        c.isRewardedAdBeingRequested = false;
        c.QueueRewardDecision(key);
      });
      ad->OnAdFullScreenContentFailed = [main, key = ad.get()](const services::AdError&) {
        main([key](AdController& c) {
          engine::Log("(------ SHOWING FAILED REWARDED AD ------");
          // The ad was not shown, so its session is dropped before the handling of a missing ad
          // begins, and no reward decision is queued for it.
          c.ForgetRewardSession(key);
          c.NoRewardedAdAvailable();
          c.RewardedAdShowingFailed();
          c.isRewardedAdBeingRequested = false;
        })();
      };
      break;
    case AdType::REWARDED_INTERSTITIAL:
      ad->OnAdImpressionRecorded =
          main([](AdController&) { engine::Log("Rewarded interstitial ad recorded an impression."); });
      ad->OnAdClicked = main([](AdController&) { engine::Log("Rewarded interstitial ad was clicked."); });
      ad->OnAdFullScreenContentOpened = main([](AdController& c) {
        engine::Log("(------ SHOWING REWARDED INTERSTITIAL AD ------");
        c.AdOpened("REWARDED_INTERSTITIAL");
        AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::RewardedInterstitial;
        c.RewardedInterstitialAdShowing();
        c.isRewardedInterstitialAdBeingRequested = false;
      });
      ad->OnAdFullScreenContentClosed = main([weak, key = ad.get()](AdController& c) {
        engine::Log("(------ CLOSED REWARDED INTERSTITIAL AD ------");
        c.isRewardedInterstitialAdBeingRequested = false;
        AdConstants::IsAdWasShowing = true;
        c.QueueRewardDecision(key);
        // Releases the holder if it still has this ad; a newer load may have put another one
        // there, and that one must stay. If this ad no longer exists, lock gives null, which
        // equals just an empty holder, and resetting that changes nothing.
        if (c.rewardedInterstitialAd == weak.lock()) c.rewardedInterstitialAd.reset();
      });
      ad->OnAdFullScreenContentFailed = [main, weak, key = ad.get()](const services::AdError&) {
        main([weak, key](AdController& c) {
          engine::Log("(------ SHOWING FAILED REWARDED INTERSTITIAL AD ------");
          // The same steps as for a failed rewarded ad, and then the failed ad is let go unless a
          // newer one has taken its place.
          c.ForgetRewardSession(key);
          c.NoRewardedAdAvailable();
          c.RewardedInterstitialAdShowingFailed();
          if (c.rewardedInterstitialAd == weak.lock()) c.rewardedInterstitialAd.reset();
          c.isRewardedInterstitialAdBeingRequested = false;
        })();
      };
      break;
    // A type without a case, such as an app-open ad, gets just the paid handler set above the
    // switch.
    default:
      break;
  }
}
