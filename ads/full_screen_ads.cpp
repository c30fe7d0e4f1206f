/*
 * Loads, queues and shows the full-screen ad formats and reports what happens to them. Each
 * Request method checks its conditions and hands over to LoadFormat; the network's answer comes
 * back through the main-thread dispatcher to OnLoaded, which fills or empties the slot, raises an
 * event and lets FollowUp decide what loads next. Showing a display ad goes from ShowAd through
 * the count-down to the ad's own Show call, and the closed handler then requests a replacement.
 * The in-flight flags tie these paths together: they stop double loads and keep the display and
 * rewarded families apart once start-up chaining is over.
 */
#include "ads/full_screen_ads.h"

#include <algorithm>
#include <limits>

#include "ads/ad_constants.h"
#include "ads/ad_events.h"
#include "ads/ad_panels.h"
#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "ads/main_thread_dispatcher.h"
#include "ads/part_link.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "services/ads_network.h"

namespace {

using AdType = services::AdType;

// Keeps a lookup inside the four-entry arrays kTexts and load_attempt_: a value of 4 would read
// entry 3 instead of running past the end.
int Index(AdType type) { return std::clamp(static_cast<int>(type), 0, 3); }

// The texts of each loadable format, in AdType order.
struct FormatTexts {
  // The two failure texts cover different answers: fail_prefix goes before the network's error
  // message, while null_ad is logged when neither an ad nor an error arrived.
  const char* request;
  const char* fail_prefix;
  const char* null_ad;
  const char* loaded_prefix;
  const char* loaded;
  const char* load_failed;
  AdEvent loaded_event, failed_event;
};
// Rows are picked by the numeric AdType value through Index, so a reordered enum or row would log
// and raise the events of the wrong format.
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

// STATIC has no case of its own: it loads as a network interstitial, and only its ad unit sets it
// apart from INTERSTITIAL.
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

bool IsDisplay(AdType type) { return type == AdType::STATIC || type == AdType::INTERSTITIAL; }

// Removes all copies of the type, and does nothing if it is not queued, so callers need no check
// first.
void Unqueue(std::vector<AdType>& queue, AdType type) { std::erase(queue, type); }
bool Queued(const std::vector<AdType>& queue, AdType type) {
  return std::find(queue.begin(), queue.end(), type) != queue.end();
}

std::string ResponseText(const services::FullScreenAd& ad) {
  const services::ResponseInfo& r = ad.GetResponseInfo();
  return r.response_id + " (" + r.mediation_adapter_class_name + ")";
}

}  // namespace

FullScreenAds::FullScreenAds(engine::Behaviour& owner, AdSettings& settings)
    : owner_(owner), settings_(settings) {}

// ---- lifecycle

void FullScreenAds::SetUpFullScreenPanels() {
  // RewardConfirmationText is not part of this test, so a scene that has the three panels but no
  // text keeps the text unset. If one of the three is missing, the whole template is instantiated.
  AdSettings& s = settings_;
  if (s.AdsCounterPanel && s.RewardConfirmationPanel && s.RewardAdsCounter) return;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  std::string error;
  engine::SceneObject* panels = engine->Instantiate("FullScreenAdPanels", owner_.scene_object(), &error);
  AdPanels* rig = panels ? panels->GetComponent<AdPanels>() : nullptr;
  if (!rig) {
    // A template without an AdPanels component is of no use, so the instance is destroyed rather
    // than left under the owner.
    if (panels) engine->Destroy(panels);
    engine::LogWarning("FullScreenAdPanels template unavailable (" + error +
                       "); ads are shown without the count-down and confirmation panels");
    return;
  }
  // Only empty settings are filled; a panel the scene already provides wins over the template's
  // one.
  if (!s.AdsCounterPanel) s.AdsCounterPanel = rig->counter;
  if (!s.RewardConfirmationPanel) s.RewardConfirmationPanel = rig->confirmation;
  if (!s.RewardConfirmationText) s.RewardConfirmationText = rig->confirmationText;
  if (!s.RewardAdsCounter) s.RewardAdsCounter = rig->rewardCounter;
  // The loop also hides panels that came from the scene, since showing the counter works by
  // switching it active.
  for (engine::SceneObject* o :
       {s.AdsCounterPanel.get(), s.RewardConfirmationPanel.get(), s.RewardAdsCounter.get()})
    if (o) o->SetActive(false);
}

void FullScreenAds::OnEnable() {
  engine::Ref<engine::Behaviour> owner(&owner_);
  // The returned id is the only handle for removal, so OnEnable and OnDisable must alternate: a
  // second OnEnable would overwrite the id and leave the first subscription in place.
  loading_subscription_ = AdEvents::Add(AdEvent::adsLoadingUIMethod, [owner, this] {
    if (owner) OnAdLoadingComplete();
  });
}

void FullScreenAds::OnDisable() {
  AdEvents::Remove(AdEvent::adsLoadingUIMethod, loading_subscription_);
  loading_subscription_ = 0;
}

// ---- showing by type

void FullScreenAds::ShowAd(AdType type) {
  const AdState& state = AdState::Get();
  // The placements' ads (a promotion in place of one included) keep their distance.
  if ((type == AdType::STATIC || type == AdType::INTERSTITIAL) && !PlacementMayShow()) return;
  switch (type) {
    case AdType::STATIC:
      if (AdConstants::shouldDisplayAds() && canShowAds && AdConstants::GetInternetStatus() &&
          state.showStaticAd)
        ShowStaticAd(false);
      else
        ShowCrossPromo(false);
      break;
    // An interstitial has two fallbacks. With showInterstitialAd on but, for example, no internet,
    // the promotion is shown; with the switch off, the request becomes a STATIC one and goes
    // through that case's own conditions.
    case AdType::INTERSTITIAL:
      if (AdConstants::shouldDisplayAds() && canShowAds && AdConstants::GetInternetStatus() &&
          state.showInterstitialAd)
        ShowInterstitialAd(false);
      else if (state.showInterstitialAd)
        ShowCrossPromo(false);
      else
        ShowAd(AdType::STATIC);
      break;
    default:
      break;
  }
}

void FullScreenAds::ShowCrossPromo(bool isRewarded) { CallLink(links_.showCrossPromo, isRewarded); }

// ---- the load family

FullScreenAds::AdPtr& FullScreenAds::AdOf(AdType type) {
  // Meant for the four loadable formats: anything else, OPEN_AD included, falls through to the
  // static slot, so calling this for an app-open ad would hand out the wrong ad.
  switch (type) {
    case AdType::INTERSTITIAL:
      return interstitialAd;
    case AdType::REWARDED:
      return rewardedAd;
    case AdType::REWARDED_INTERSTITIAL:
      return rewardedInterstitialAd;
    default:
      return staticAd;
  }
}

// Returns a reference because LoadFormat and OnLoaded set and clear the flag through it. As in
// AdOf, other types fall through to the static flag.
bool& FullScreenAds::InFlight(AdType type) {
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

void FullScreenAds::RequestStatic() {
  // Returns without moving the chain on, because the pending answer does that through FollowUp.
  if (isStaticAdBeingRequested) return;
  if (settings_.ANDROID_Static.empty() || !AdConstants::shouldDisplayAds() ||
      !AdConstants::GetInternetStatus() || !AdState::Get().showStaticAd) {
    // While chaining, a static ad that cannot be requested must not stop the sequence, so the
    // interstitial is tried in its place.
    if (Chaining()) {
      isStaticAdBeingRequested = false;
      RequestInterstitial();
    }
    return;
  }
  LoadFormat(AdType::STATIC);
}

// The last display step of the start-up chain: when a condition fails it simply returns, with no
// further format to pass on to.
void FullScreenAds::RequestInterstitial() {
  if (settings_.ANDROID_Interstitial.empty() || !AdConstants::shouldDisplayAds() ||
      !AdConstants::GetInternetStatus() || isInterstitialAdBeingRequested ||
      !AdState::Get().showInterstitialAd)
    return;
  LoadFormat(AdType::INTERSTITIAL);
}

// Unlike the display requests this does not ask shouldDisplayAds, so rewarded ads still load when
// display ads are turned off. A skipped request during chaining goes on to the static ad.
void FullScreenAds::RequestRewarded() {
  if (settings_.ANDROID_Rewarded.empty() || !AdConstants::GetInternetStatus() || isRewardedAdBeingRequested ||
      !AdState::Get().showRewardedAd) {
    if (Chaining()) RequestStatic();
    return;
  }
  LoadFormat(AdType::REWARDED);
}

void FullScreenAds::RequestRewardedInterstitial() {
  if (settings_.ANDROID_Rewarded_Interstitial.empty() || !AdConstants::GetInternetStatus() ||
      isRewardedInterstitialAdBeingRequested || !AdState::Get().showRewardedInterstitialAd) {
    // Skipping this format ends the start-up chain just as its answer would in FollowUp; otherwise
    // Chaining would stay true and canShowAds might never be set from here.
    if (Chaining()) AllowShowing();
    return;
  }
  LoadFormat(AdType::REWARDED_INTERSTITIAL);
}

// Starts one load, or defers it. After start-up, a format waits in methodstobeloaded while the
// other family is loading: a STATIC request made during a rewarded load is queued once, and
// FollowUp issues it when the rewarded family is idle. Formats of the same family may load side by
// side. During chaining the rule is off, since FollowUp itself sets the order.
void FullScreenAds::LoadFormat(AdType type) {
  if (!Chaining()) {
    const bool other_family_loading =
        IsDisplay(type) ? isRewardedAdBeingRequested || isRewardedInterstitialAdBeingRequested
                        : isStaticAdBeingRequested || isInterstitialAdBeingRequested;
    if (other_family_loading) {
      if (!Queued(methodstobeloaded, type)) methodstobeloaded.push_back(type);
      return;
    }
    Unqueue(methodstobeloaded, type);
  }
  const int i = Index(type);
  settings_.Progress(kTexts[i].request);
  // The old ad is given up before the new one is there, so the format has nothing to show until
  // the answer arrives, and nothing afterwards if the load fails.
  if (AdPtr& previous = AdOf(type)) {
    previous->Destroy();
    previous.reset();
  }
  // Numbers the load so that OnLoaded can recognise a late answer. The in-flight flag alone is not
  // enough, because showing an ad clears it: if load 1 is still pending when load 2 starts, answer
  // 1 no longer matches the counter and its ad is destroyed.
  const uint64_t attempt = ++load_attempt_[i];
  InFlight(type) = true;
  const std::string& unit = type == AdType::STATIC         ? settings_.ANDROID_Static
                            : type == AdType::INTERSTITIAL ? settings_.ANDROID_Interstitial
                            : type == AdType::REWARDED     ? settings_.ANDROID_Rewarded
                                                           : settings_.ANDROID_Rewarded_Interstitial;
  engine::Ref<engine::Behaviour> owner(&owner_);
  services::AdsNetwork::Instance().Load(
      NetworkFormat(type), unit,
      [owner, this, type, attempt](std::shared_ptr<services::FullScreenAd> ad,
                                   const services::AdError* error) {
        // The message is copied into a string and the pointer reduced to a bool, because the task
        // may run after the network's callback has returned and the error object may be gone by
        // then.
        MainThreadDispatcher::Enqueue([owner, this, type, attempt, ad, failed = error != nullptr,
                                       text = error ? error->message : std::string()] {
          // The owner is tested before this part is touched, which only protects the call if the
          // part lives as long as its owner.
          if (owner) OnLoaded(type, attempt, ad, failed, text);
        });
      });
}

// Runs on the main thread and settles one load. An answer counts as a success only with no error
// and a non-null ad. Both outcomes then follow the same order: slot, in-flight flag, event,
// FollowUp.
void FullScreenAds::OnLoaded(AdType type, uint64_t attempt, AdPtr ad, bool failed, const std::string& error) {
  const int i = Index(type);
  // An answer to a request that a later one replaced: that later answer decides.
  if (attempt != load_attempt_[i]) {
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
    // The slot is filled before the event is raised, so a listener that asks whether the ad is
    // available gets the right answer.
    AdOf(type) = ad;
    engine::Log(kTexts[i].loaded);
    *loaded_flag = true;
    // Must be cleared before FollowUp: with a rewarded flag still set, LoadFormat would see the
    // family as busy and put the queued display request straight back in the queue.
    InFlight(type) = false;
    AdEvents::Raise(kTexts[i].loaded_event);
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
  AdEvents::Raise(kTexts[i].failed_event);
  FollowUp(type);
}

// Picks the next load after an answer, good or bad. While chaining, REWARDED leads to STATIC,
// STATIC to INTERSTITIAL, and REWARDED_INTERSTITIAL ends the chain. Afterwards, each family acts
// on the queue only when its other format is idle too.
void FullScreenAds::FollowUp(AdType type) {
  auto issue_queued_display = [this] {
    if (Queued(methodstobeloaded, AdType::STATIC)) {
      // Taken out first because RequestStatic may return before it reaches LoadFormat, for example
      // without internet, and the entry would then stay queued.
      Unqueue(methodstobeloaded, AdType::STATIC);
      RequestStatic();
    }
    if (Queued(methodstobeloaded, AdType::INTERSTITIAL)) {
      Unqueue(methodstobeloaded, AdType::INTERSTITIAL);
      RequestInterstitial();
    }
  };
  // Deferred rewarded requests are discarded here, not issued, so they load only when requested
  // again.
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
      // Opens ShowAd for display ads as soon as the first rewarded answer is in, even if the chain
      // is still running.
      canShowAds = true;
      if (Chaining())
        RequestStatic();
      else if (!isRewardedInterstitialAdBeingRequested)
        issue_queued_display();
      break;
    case AdType::REWARDED_INTERSTITIAL:
      if (Chaining()) {
        AllowShowing();
      } else if (!isRewardedAdBeingRequested) {
        issue_queued_display();
      }
      break;
    default:
      break;
  }
}

// ---- showing static and interstitial ads

void FullScreenAds::ShowStatic() {
  // A direct route that skips ShowAd's spacing check, canShowAds and the format switch. With no ad
  // held it does nothing, with neither promotion nor new request.
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && staticAd) ShowStaticAd(false);
}

void FullScreenAds::ShowInterstitial() {
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && interstitialAd)
    ShowInterstitialAd(false);
}

void FullScreenAds::ShowStaticAd(bool) {
  // Remembered for OnAdLoadingComplete, which uses it to choose the format to show once the
  // loading screen is gone.
  cur_AdType = AdType::STATIC;
  if (staticAd && staticAd->CanShowAd()) {
    // Has to be set before the counter starts: without a panel, EnableCounterBeforeAd goes
    // straight on to ShowAdAfterTheCounter, which reads this text.
    AdState::Get().adtypeToShow = "Static";
    EnableCounterBeforeAd();
    return;
  }
  // Reached when no ad is held or the held one cannot be shown: the promotion takes this turn, and
  // a load is requested for the next.
  ShowCrossPromo(false);
  RequestStatic();
  settings_.Progress("------ STATIC AD IS NOT READY YET -------");
}

void FullScreenAds::ShowInterstitialAd(bool) {
  cur_AdType = AdType::INTERSTITIAL;
  if (interstitialAd && interstitialAd->CanShowAd()) {
    // This exact spelling is the key ShowAdAfterTheCounter compares with, so both places must
    // change together.
    AdState::Get().adtypeToShow = "Interstial";
    EnableCounterBeforeAd();
    return;
  }
  ShowCrossPromo(false);
  RequestInterstitial();
  settings_.Progress("------ INTERSTITIAL AD IS NOT READY YET -------");
}

void FullScreenAds::DestroyStaticAd() {
  if (staticAd) staticAd->Destroy();
  staticAd.reset();
}

void FullScreenAds::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
}

// ---- the count-down before an ad

void FullScreenAds::EnableCounterBeforeAd() {
  // With a panel, this only switches it on; the ad then waits until ShowAdAfterTheCounter is
  // called.
  if (engine::SceneObject* panel = settings_.AdsCounterPanel.get()) {
    panel->SetActive(true);
    return;
  }
  // Without a panel in this scene the ad comes at once.
  ShowAdAfterTheCounter();
}

void FullScreenAds::ShowAdAfterTheCounter() {
  // A text other than these three shows nothing.
  const std::string& shown = AdState::Get().adtypeToShow;
  if (shown == "Interstial")
    ShowInterstitialAfterCounter();
  else if (shown == "Static")
    ShowStaticAdAfterCounter();
  else if (shown == "Rewarded")
    CallLink(links_.showRewardedAfterCounter);
}

void FullScreenAds::ShowInterstitialAfterCounter() {
  isInterstitialAdBeingRequested = false;
  AdState::Get().IsAdWasShowing = true;
  // The slot is checked again because the ad may have been destroyed during the count-down.
  if (interstitialAd) interstitialAd->Show();
}

void FullScreenAds::ShowStaticAdAfterCounter() {
  isStaticAdBeingRequested = false;
  AdState::Get().IsAdWasShowing = true;
  if (staticAd) staticAd->Show();
}

// ---- loading screen

void FullScreenAds::ShowAdsLoadingUI() {
  engine::Engine* engine = engine::Engine::Current();
  // A loading screen that is still up is kept, so repeated calls do not stack several.
  if (!engine || loading_ui_) return;
  std::string error;
  engine::SceneObject* ui = engine->Instantiate("AdsLoadingUI", owner_.scene_object(), &error);
  if (!ui) {
    engine::LogWarning("AdsLoadingUI template unavailable (" + error + ")");
    return;
  }
  loading_ui_ = ui;
}

void FullScreenAds::DestroyAdsLoadingUI() {
  if (engine::SceneObject* ui = loading_ui_.get()) engine::Destroy(ui);
  // Cleared before the event so that a listener can call ShowAdsLoadingUI again without being
  // stopped by the old reference.
  loading_ui_.reset();
  // Raised even if no loading screen was up. While enabled, this part hears it itself, and
  // OnAdLoadingComplete then shows the format last asked for.
  AdEvents::Raise(AdEvent::adsLoadingUIMethod);
}

// Goes directly to the format's show method, so the spacing check in ShowAd does not apply.
// Rewarded types are ignored.
void FullScreenAds::OnAdLoadingComplete() {
  if (cur_AdType == AdType::INTERSTITIAL) {
    settings_.Progress("------ Loading Complete For INTERSTITIAL AD -------");
    ShowInterstitialAd(false);
  } else if (cur_AdType == AdType::STATIC) {
    settings_.Progress("------ Loading Complete For STATIC AD -------");
    ShowStaticAd(false);
  }
}

// ---- event handlers of every loaded full-screen ad

void FullScreenAds::Paid(AdType type, const services::AdValue& value, const services::FullScreenAd* held) {
  static const char* kLines[] = {
      "(------ PAID EVENT STATIC AD ------", "(------ PAID EVENT INTERSTITIAL AD ------",
      "(------ PAID EVENT REWARDED AD ------", "(------ PAID EVENT REWARDED INTERSTITIAL AD ------",
      "------ PAID EVENT OPEN AD -------"};
  static const char* kNames[] = {"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"};
  // The tables here have five entries, one more than kTexts, because app-open ads report through
  // this method as well.
  const int i = std::clamp(static_cast<int>(type), 0, 4);
  if (type == AdType::REWARDED_INTERSTITIAL)
    engine::Log("Rewarded interstitial ad paid " + std::to_string(value.value_micros) + " " +
                value.currency_code + ".");
  if (!settings_.sendAdPaidEvents) return;
  engine::Log(kLines[i]);
  VeltromaAnalysisManager* analytics = settings_.Analytics();
  if (!analytics) return;
  analytics::ResponseInfo info;
  // The held ad supplies only the adapter name; with null the name keeps its default and the
  // payment is still reported.
  if (held) info.MediationAdapterClassName = held->GetResponseInfo().mediation_adapter_class_name;
  analytics::AdValue v;
  // The amount is passed on in micros, not converted: 2500 micros stay 2500.
  v.Value = value.value_micros;
  v.CurrencyCode = value.currency_code;
  // Forces the network's number into the range 0 to 3 before the cast, so 7 becomes 3.
  v.Precision = static_cast<analytics::PrecisionType>(std::clamp(value.precision, 0, 3));
  analytics->PaidAdAnalytics(kNames[i], info, v);
}

void FullScreenAds::AdOpened(const std::string& name) {
  // Starts the waiting time that PlacementMayShow measures. Without a current engine the earlier
  // time is kept.
  if (const engine::Engine* e = engine::Engine::Current()) lastAdOpenedAt = e->RealTime();
  if (VeltromaAnalysisManager* analytics = settings_.Analytics()) analytics->AdAnalysis(name);
}

bool FullScreenAds::PlacementMayShow() const {
  const engine::Engine* e = engine::Engine::Current();
  // No engine, no ad opened so far, or a minimum that is zero, negative or not a number means
  // there is no limit.
  if (!e || lastAdOpenedAt < 0 || !(settings_.minSecondsBetweenAds > 0)) return true;
  const double since = e->RealTime() - lastAdOpenedAt;
  // With a minimum of 30 and an ad opened at 100, a call at 112.5 is refused and logs 12 s, the
  // fraction being cut off; at 130 the ad may show.
  if (since >= settings_.minSecondsBetweenAds) return true;
  settings_.Progress("------ NO FULL-SCREEN AD: " + std::to_string(static_cast<int>(since)) +
                     " s since the last one -------");
  return false;
}

void FullScreenAds::RegisterHandlers(AdType type, const AdPtr& ad) {
  engine::Ref<engine::Behaviour> owner(&owner_);
  // Each handler runs on the main thread, whichever thread the network raised it on; a handler
  // of an ad this part no longer holds (replaced by a newer load) still runs, as the network
  // would run it.
  auto main = [owner, this](std::function<void(FullScreenAds&)> fn) {
    return [owner, this, fn = std::move(fn)] {
      MainThreadDispatcher::Enqueue([owner, this, fn] {
        if (owner) fn(*this);
      });
    };
  };
  ad->OnAdPaid = [owner, this, type](const services::AdValue& value) {
    MainThreadDispatcher::Enqueue([owner, this, type, value] {
      // The slot is read when the task runs, so if the ad has been destroyed through
      // DestroyStaticAd by then, null is passed.
      if (owner) Paid(type, value, AdOf(type).get());
    });
  };
  switch (type) {
    case AdType::STATIC:
      ad->OnAdImpressionRecorded =
          main([](FullScreenAds&) { engine::Log("Static ad recorded an impression."); });
      ad->OnAdClicked = main([](FullScreenAds&) { engine::Log("Static ad was clicked."); });
      ad->OnAdFullScreenContentOpened = main([](FullScreenAds& f) {
        engine::Log("(------ SHOWING STATIC AD ------");
        f.AdOpened("STATIC");
        f.isStaticAdBeingRequested = false;
        AdEvents::Raise(AdEvent::staticAdShowingMethod);
      });
      ad->OnAdFullScreenContentClosed = main([](FullScreenAds& f) {
        engine::Log("(------ CLOSED STATIC AD ------");
        // Cleared before RequestStatic, which would otherwise return at its first check and load
        // no replacement.
        f.isStaticAdBeingRequested = false;
        AdState::Get().IsAdWasShowing = true;
        f.RequestStatic();
        AdEvents::Raise(AdEvent::staticAdClosedMethod);
      });
      // This event carries an error argument that main's handlers do not take, so the wrapper is
      // built and called on the spot. No load starts here; the next ShowStaticAd requests one if
      // the held ad cannot be shown.
      ad->OnAdFullScreenContentFailed = [main](const services::AdError&) {
        main([](FullScreenAds& f) {
          engine::Log("(------ SHOWING FAILED STATIC AD ------");
          f.isStaticAdBeingRequested = false;
          AdEvents::Raise(AdEvent::staticAdShowingFailedMethod);
        })();
      };
      break;
    case AdType::INTERSTITIAL:
      ad->OnAdImpressionRecorded =
          main([](FullScreenAds&) { engine::Log("Interstitial ad recorded an impression."); });
      ad->OnAdClicked = main([](FullScreenAds&) { engine::Log("Interstitial ad was clicked."); });
      ad->OnAdFullScreenContentOpened = main([](FullScreenAds& f) {
        engine::Log("(------ SHOWING INTERSTITIAL AD ------");
        f.AdOpened("INTERSTITIAL");
        f.isInterstitialAdBeingRequested = false;
        AdEvents::Raise(AdEvent::videoAdShowingMethod);
      });
      ad->OnAdFullScreenContentClosed = main([](FullScreenAds& f) {
        engine::Log("(------ CLOSED INTERSTITIAL AD ------");
        f.isInterstitialAdBeingRequested = false;
        AdState::Get().IsAdWasShowing = true;
        // Raised before the new request, the reverse of the static ad, so listeners run before
        // LoadFormat destroys the closed ad and empties the slot.
        AdEvents::Raise(AdEvent::videoAdClosedMethod);
        f.RequestInterstitial();
      });
      ad->OnAdFullScreenContentFailed = [main](const services::AdError&) {
        main([](FullScreenAds& f) {
          engine::Log("(------ SHOWING FAILED INTERSTITIAL AD ------");
          f.isInterstitialAdBeingRequested = false;
          AdEvents::Raise(AdEvent::videoAdShowingFailedMethod);
        })();
      };
      break;
    case AdType::REWARDED:
    case AdType::REWARDED_INTERSTITIAL:
      // For the rewarded formats only the paid handler is set here; the rest come from the
      // rewarded part through this link.
      CallLink(links_.attachRewardedHandlers, type, ad);
      break;
    default:
      break;
  }
}
