// The ads network stand-in: the mobile ads SDK as the ad layer calls it. Initialisation with
// an adapter-status map, per-adapter consent, request configuration, asynchronous loads of
// full-screen ads and banners answered with an ad or an error, ad objects with their events,
// show with a reward callback. Fill rate, latency, failures, revenue and which callbacks come
// from another thread are read from "ads_network.json" (content/, overridable in the data
// folder) and are seedable, so tests get the same answers every run.
//
// Threads: a callback marked "worker" in the configuration runs on the network's own timer
// thread; every other callback is handed to the engine's main-thread dispatcher. Callers that
// take worker callbacks only set atomics or queue work to the dispatcher themselves.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/dispatcher.h"

namespace services {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* AdFormatName(AdFormat format);

// Which callbacks the configuration may send from the timer thread.
enum class CallbackKind { Init, Load, Paid, Show, Closed, Reward, Count };

struct AdapterConfig {
  std::string name;        // as the status map names it
  std::string class_name;  // the mediation adapter class named in an ad's response information
  bool ready = true;       // state reported at initialisation
};

// Longest answer latency a configuration may ask for, and the largest paid value of one impression.
inline constexpr double kMaxLatencySeconds = 600;
inline constexpr int64_t kMaxRevenueMicros = int64_t{1'000'000} * 1'000'000;

struct AdsNetworkConfig {
  uint32_t seed = 0;  // 0: from the clock
  double fill_rate = 0.9;
  double latency_min_seconds = 0.2, latency_max_seconds = 1.0;  // load and initialisation answers
  double load_failure_rate = 0.05;                              // network error, besides no fill
  double show_failure_rate = 0.0;
  // How long after the viewer earns it the reward callback comes (the close comes at once), so
  // tests can have it arrive after the close.
  double reward_latency_min_seconds = 0, reward_latency_max_seconds = 0;
  std::map<AdFormat, int64_t> revenue_micros;  // per impression
  std::string currency = "USD";
  int precision = 1;  // 0 unknown, 1 estimated, 2 publisher provided, 3 precise
  bool worker_thread[static_cast<int>(CallbackKind::Count)] = {};
  std::vector<AdapterConfig> adapters;

  // Missing members keep the values above; so does a member of the wrong type or out of its
  // range, each named in `error` ("; " between them).
  static AdsNetworkConfig FromJson(const nlohmann::json& j, std::string* error);
  // "ads_network.json" from the data folder or content/; the defaults with one logged error
  // when it is missing or malformed.
  static AdsNetworkConfig Load();
};

// What an adapter was told about the user's consent, in the form its network takes.
struct AdapterConsent {
  bool consent = false;
  std::string version;                      // some networks take a consent-text version
  std::map<std::string, std::string> keys;  // key-value forms ("gdpr" = "1" ...)
};

struct RequestConfiguration {
  std::vector<std::string> test_device_ids;
  enum class ChildDirected { Unspecified, True, False } child_directed = ChildDirected::Unspecified;
};

struct AdValue {
  int64_t value_micros = 0;
  std::string currency_code;
  int precision = 0;
};

struct AdError {
  int code = 0;
  std::string message;
};

struct ResponseInfo {
  std::string response_id;
  std::string mediation_adapter_class_name;
};

struct AdapterStatus {
  bool ready = false;
  std::string description;
  double latency_seconds = 0;
};

class AdsNetwork;
namespace detail {
class Timer;
}

// One loaded full-screen ad. Events may be set at any time before Show().
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  std::function<void(const AdValue&)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;

  AdFormat format() const { return format_; }
  const std::string& unit_id() const { return unit_id_; }
  const ResponseInfo& GetResponseInfo() const { return response_; }
  // Loaded, not yet shown and not destroyed.
  bool CanShowAd() const { return state_.load() == State::Ready; }
  bool showing() const { return state_.load() == State::Showing; }
  // Opens the ad; `reward` (rewarded formats) runs when the viewer earns the reward.
  void Show(std::function<void(const std::string& type, double amount)> reward = nullptr);
  // The viewer closed the ad (the on-screen panel calls this); `earned` grants the reward first.
  void Close(bool earned);
  void Click();
  void Destroy() { state_ = State::Destroyed; }

 private:
  friend class AdsNetwork;
  enum class State { Ready, Showing, Done, Destroyed };
  struct Setup {
    AdFormat format;
    std::string unit_id;
    ResponseInfo response;
    AdValue value;  // paid per impression
    bool fails_to_show = false;
    double reward_delay = 0;
    const bool* worker;  // the network's callback threads, copied below
  };
  explicit FullScreenAd(std::shared_ptr<detail::Timer> timer, const Setup& setup);
  void Deliver(CallbackKind kind, std::function<void()> work, double delay_seconds = 0);
  // The network owns its timer: an ad outliving the network (held by a queued callback, say)
  // delivers nothing more and never keeps the timer's thread alive.
  std::weak_ptr<detail::Timer> timer_;
  AdFormat format_;
  std::string unit_id_;
  ResponseInfo response_;
  AdValue value_;
  bool fails_to_show_;
  double reward_delay_;
  bool worker_[static_cast<int>(CallbackKind::Count)];
  std::atomic<State> state_{State::Ready};
  std::function<void(const std::string&, double)> reward_;
};

// A banner size in density-independent units (dp). `full_width` sizes follow the screen width.
struct AdSize {
  int width = 0, height = 0;
  bool full_width = false;
  static AdSize Banner() { return {320, 50, false}; }
  static AdSize SmartBanner() { return {0, 50, true}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  // The anchored adaptive size for a landscape screen `width_dp` wide.
  static AdSize GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width_dp);
};

// One banner view: loaded once, then shown, hidden or destroyed by its owner. While it is
// loaded and visible the network's overlay draws it in the game window at its anchor.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  enum class Position { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  std::function<void(const AdValue&)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;

  const std::string& unit_id() const { return unit_id_; }
  Position position() const { return position_; }
  const AdSize& size() const { return size_; }
  // The view's size in pixels on this screen (dp x dpi / 160; full-width sizes: the screen width).
  float GetWidthInPixels() const;
  float GetHeightInPixels() const;
  bool loaded() const { return loaded_.load(); }
  bool visible() const { return visible_.load(); }
  bool destroyed() const { return destroyed_.load(); }
  const ResponseInfo& GetResponseInfo() const { return response_; }
  // Which of the configured banner creatives it shows.
  size_t creative() const { return creative_; }
  // The first Show of a loaded banner records the impression and its paid value.
  void Show();
  void Hide() {
    hidden_ = true;
    visible_ = false;
  }
  void Destroy();
  // The viewer tapped it: the click, then the landing page opened and closed.
  void Click();

 private:
  friend class AdsNetwork;
  BannerView(std::shared_ptr<detail::Timer> timer, std::string unit_id, AdSize size, Position position,
             const bool* worker)
      : timer_(std::move(timer)), unit_id_(std::move(unit_id)), size_(size), position_(position) {
    std::copy(worker, worker + static_cast<int>(CallbackKind::Count), worker_);
  }
  void Post(CallbackKind kind, std::function<void()> work);
  // As for full-screen ads: a view kept by its owner after the network ends delivers nothing
  // more and never keeps the timer's thread alive.
  std::weak_ptr<detail::Timer> timer_;
  std::string unit_id_;
  AdSize size_;
  Position position_;
  bool worker_[static_cast<int>(CallbackKind::Count)];
  ResponseInfo response_;
  AdValue value_;
  size_t creative_ = 0;
  std::atomic<bool> loaded_{false}, visible_{false}, destroyed_{false}, impressed_{false}, hidden_{false};
};

using FullScreenLoadCallback = std::function<void(std::shared_ptr<FullScreenAd> ad, const AdError* error)>;

class AdsNetwork {
 public:
  explicit AdsNetwork(AdsNetworkConfig config,
                      engine::platform::MainThreadDispatcher& dispatcher = engine::platform::Dispatcher());
  ~AdsNetwork();
  AdsNetwork(const AdsNetwork&) = delete;
  AdsNetwork& operator=(const AdsNetwork&) = delete;

  // The process-wide network, made from "ads_network.json" on first use.
  static AdsNetwork& Instance();
  // Replaces it (tests); null makes the next Instance() read the configuration again.
  static void Reset(std::unique_ptr<AdsNetwork> network);

  const AdsNetworkConfig& config() const { return config_; }

  // ---- start-up
  void SetAdapterConsent(const std::string& adapter, const AdapterConsent& consent);
  // What the adapter was last told; nullopt when nothing was.
  std::optional<AdapterConsent> AdapterConsentOf(const std::string& adapter) const;
  void SetRequestConfiguration(const RequestConfiguration& configuration);
  RequestConfiguration request_configuration() const;
  // Answers once, after the initialisation latency, with every adapter's status.
  void Initialize(std::function<void(const std::map<std::string, AdapterStatus>&)> done);
  bool initialized() const { return initialized_.load(); }

  // ---- loads: exactly one answer each, an ad or an error
  void Load(AdFormat format, const std::string& unit_id, FullScreenLoadCallback done);
  int load_requests() const { return load_requests_.load(); }
  // A banner view for `unit_id`, loading now; its load events answer once, on the main thread.
  std::shared_ptr<BannerView> LoadBanner(const std::string& unit_id, AdSize size,
                                         BannerView::Position position);
  // The banner views loaded, visible and not destroyed, oldest first (the overlay draws them).
  std::vector<std::shared_ptr<BannerView>> VisibleBanners() const;

  // The full-screen ad on screen now, if any (the on-screen panel draws it).
  std::shared_ptr<FullScreenAd> ShowingAd() const;

 private:
  friend class FullScreenAd;
  void Deliver(CallbackKind kind, double delay_seconds, std::function<void()> work);
  double NextLatency();
  double NextUnit();

  AdsNetworkConfig config_;
  std::shared_ptr<detail::Timer> timer_;
  mutable std::mutex mutex_;
  std::mt19937 random_;
  std::map<std::string, AdapterConsent> consent_;
  RequestConfiguration request_;
  std::atomic<bool> initialized_{false};
  std::atomic<int> load_requests_{0};
  uint64_t next_response_ = 1;
  size_t next_creative_ = 0;
  std::vector<std::weak_ptr<BannerView>> banners_;
};

}  // namespace services
