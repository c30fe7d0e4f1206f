// The ad layer's process-wide state, in one place: what this run has found out and switched
// (the moment ChangeState picks an ad for, the internet, the device limits and the switch of
// every format, the reward handshake, the start-up guards, the start sequence's consent
// request), the one-slot events that have a subscriber, and the hooks the program and tests
// install. Everything else in the ad layer belongs to an object.
//
// Main thread, except the atomics: those are the flags an ads callback from another thread
// may set.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class AdController;

struct AdState {
  enum class States : int {
    OnGameOver = 0,
    OnPlaying = 1,
    OnBecomeActive = 2,
    OnPause = 3,
    OnMainMenu = 4,
    OnMoreGames = 5,
    OnHalfSummaryMenu = 6,
    Default = 7,
    OnRewarded = 8,
    OnRewardedInterstitial = 9
  };
  enum class RewardedAdsShowState : int { None = 0, Rewarded = 1, RewardedInterstitial = 2 };

  // The one state of the process.
  static AdState& Get();
  // Back to a fresh process: every flag to the value a run starts with and every event
  // subscriber dropped. The installed hooks stay (the program installs them once), and so do
  // the preference-backed flags (ADS_KEY, RATE_KEY, CP_Menu live in the preference store).
  // Test fixtures call this once before each test.
  static void ResetForTests();

  // ---- what ChangeState shows for, and which rewarded format opened last (they alternate)
  States currentState = States::OnGameOver;
  RewardedAdsShowState previousRewardedAdShown = RewardedAdsShowState::None;

  // ---- the internet: the connectivity check's result and whether a check is running
  bool isInternetAvaialble = false;
  bool isInternetBeingChecked = false;
  bool shouldShowRateMenu = false;  // the rate prompt may come (the internet worked at start-up)

  // ---- the device limits and the switch of every format (the device settings set them)
  bool isLowEndDevice = false;
  bool limitAds = false;
  bool showBannerAd = true;
  bool showAdaptiveBannerAd = true;
  bool showNativeBannerAd = true;
  bool showStaticAd = true;
  bool showInterstitialAd = true;
  bool showRewardedAd = true;
  bool showRewardedInterstitialAd = true;
  bool showAppOpenAd = true;

  // ---- the reward handshake and the full-screen mark the app-open ad reads
  std::atomic<bool> sawRewarded{false};            // a reward callback came (the last ad earned it)
  std::atomic<bool> sawCompleteRewardedAd{false};  // set with sawRewarded; nothing reads it
  std::atomic<bool> isRewardedAdClosed{false};     // the per-frame and focus decisions may run
  std::atomic<bool> IsAdWasShowing{false};         // a full-screen ad was on screen since the last return
  std::string adtypeToShow = "Interstial";  // what the count-down shows: "Interstial", "Static", "Rewarded"

  // ---- start-up of the ads network. Two different moments:
  bool isInitialized = false;              // InitializeAdSdk got past its gates: it runs once per process
  std::optional<bool> _isInitialized;      // the network reported its initialisation complete (true)
  std::vector<std::string> TestDeviceIds;  // given to the network at initialisation
  std::string androidID, iosId;            // what GetAndroidAppId / GetIOSAppId answer; nothing sets them

  // ---- the start sequence's consent request
  bool startSequenceAsks = false;      // the splash asks for consent this run
  bool awaitingConsentAnswer = false;  // and that request has not been answered yet

  // ---- the cross-promotion card shown next (round robin)
  int seq_CrossPromo = 0;

  // ---- carried with the record; nothing reads them
  bool isfirstTime = false;
  bool isInternetWorking = false;
  bool isUiOverNgui = false;
  int maxTryForInternet = 3;
  int curTryForInternet = 0;
  std::string packageName = "com.sablewick.game";

  // ---- one-slot events, raised when they have a subscriber (ResetForTests drops them)
  std::function<void(const std::map<std::string, std::string>&)> onRemoteConfigSuccess;
  std::function<void()> loadNextScene;
  std::function<void()> reviewDialogMethod;
  std::function<void()> bannerLoadingSuccessfulMethod, bannerLoadingFailedMethod,
      adaptiveBannerLoadingSuccessfulMethod, adaptiveBannerLoadingFailedMethod, nativeBannerShowMethod,
      nativeBannerLoadingFailedMethod;

  // ---- hooks installed by the program or a test (ResetForTests keeps them)
  // The program hears here when a controller becomes the instance and when it goes (null).
  std::function<void(AdController*)> instanceChanged;
  // Every analytics report of start-up, banners and promotions, (operation, name).
  std::function<void(const std::string&, const std::string&)> reportObserver;
  // Time for the app-open expiry, in seconds; tests replace it.
  std::function<double()> wallClock;
  // The cross-promotion fallback of the full-screen ads (argument: rewarded).
  std::function<void(bool)> crossPromotionHook;
  // Grants the watch-for-coins reward when the loaded scene has no receiver for it.
  std::function<void()> rewardFallback;
  // Takes the banner down when ads are removed or the app rated; the controller installs it.
  void (*destroyBanner)() = nullptr;
};
