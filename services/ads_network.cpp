/*
 * Simulates an ads network inside the process: failures, fills, prices and delays come from a
 * configuration and a random engine. AdsNetwork settles the outcome of a load when it is
 * requested, and a detail::Timer delivers the answer later, on its own thread or through the
 * main-thread dispatcher depending on the callback kind. A full-screen ad moves from Ready to
 * Showing to Done and cannot be shown again; a banner can be hidden and shown repeatedly. Both
 * hold the timer weakly, so events posted after the network is gone are dropped. Initialize must
 * come before the loads, which otherwise fail with code 0.
 */
#include "services/ads_network.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/device.h"
#include "engine/platform/json_text.h"
#include "engine/platform/service_clock.h"
#include "engine/ui/ui_system.h"
#include "services/config_file.h"
#include "services/full_screen_ad_panel.h"

namespace services {

namespace detail {

// Runs work after a delay: on its own thread (callbacks configured to come from another
// thread) or by handing it to the main-thread dispatcher when it is due. A timer made while the
// program's clock is followed (a headless run, service_clock.h) counts its delays on that
// clock: each frame the program hands it the time, it passes on what is due by then in the
// order it is due, and waits for the callbacks it runs on its own thread, so every run of the
// same script answers at the same frames, in the same order.
class Timer {
 public:
  explicit Timer(engine::platform::MainThreadDispatcher& dispatcher)
      : dispatcher_(dispatcher), program_clock_(engine::platform::FollowsProgramClock()) {
    // Started in the body, when the mutex, conditions and queues that Loop uses have all been
    // constructed.
    thread_ = std::thread([this] { Loop(); });
    if (program_clock_) ticker_ = engine::platform::AddServiceTicker([this](double now) { Tick(now); });
  }
  ~Timer() {
    // The ticker goes first, so the program's clock stops calling Tick before the queues are
    // emptied.
    if (program_clock_) engine::platform::RemoveServiceTicker(ticker_);
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      // Work that has not started is discarded, not run early.
      due_.clear();
      handed_.clear();
    }
    wake_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
  void Post(double delay_seconds, bool on_worker, std::function<void()> work) {
    const double at = Now() + std::max(0.0, delay_seconds);
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // A multimap keeps equal keys in insertion order, so two pieces of work due at the same
      // moment go out in the order they were posted.
      due_.emplace(at, Item{on_worker, std::move(work)});
    }
    wake_.notify_all();
  }

 private:
  struct Item {
    bool on_worker;
    std::function<void()> work;
  };
  double Now() const {
    // Due times are absolute readings of this clock. The steady clock used otherwise does not jump
    // when the system time is changed.
    if (program_clock_) return engine::platform::ServiceNow();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  // The program's clock moved to `now` (main thread): what is due goes out in order.
  void Tick(double now) {
    std::unique_lock lock(mutex_);
    // The front is looked up afresh each round because the lock is released inside the loop. Work
    // posted meanwhile, for instance by a callback, still goes out in this call if it is due by
    // `now`.
    while (!stopping_ && !due_.empty() && due_.begin()->first <= now) {
      Item item = std::move(due_.begin()->second);
      due_.erase(due_.begin());
      if (!item.on_worker) {
        // The dispatcher is called without this mutex held, so its own locking never nests inside
        // the timer's.
        lock.unlock();
        dispatcher_.Enqueue(std::move(item.work));
        lock.lock();
        continue;
      }
      // Run on the timer's own thread, as the real network would, and wait for it.
      handed_.push_back(std::move(item.work));
      wake_.notify_all();
      // Both conditions are needed: Loop empties handed_ before it runs the callback, so an empty
      // queue alone would let the main thread go on while the callback is still running.
      ran_.wait(lock, [this] { return stopping_ || (handed_.empty() && !busy_); });
    }
  }
  // With the program's clock this thread only runs what Tick hands it; otherwise it watches due_
  // itself and sleeps until the earliest entry is due.
  void Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (program_clock_) {
        wake_.wait(lock, [this] { return stopping_ || !handed_.empty(); });
        if (stopping_) break;
        std::function<void()> work = std::move(handed_.front());
        handed_.pop_front();
        busy_ = true;
        // Callbacks run unlocked, because they may post further work and Post takes the same
        // mutex.
        lock.unlock();
        work();
        work = nullptr;  // what it holds goes on this thread, before the main thread goes on
        lock.lock();
        busy_ = false;
        ran_.notify_all();
        continue;
      }
      if (due_.empty()) {
        // No predicate is needed: after any wake-up, even a spurious one, the loop tests stopping_
        // and due_ again.
        wake_.wait(lock);
        continue;
      }
      auto first = due_.begin();
      const double at = first->first;  // a copy: the map may change while this thread waits
      const double now = Now();
      if (at > now) {
        // Post can cut this sleep short. If the thread is waiting 2 seconds and work due in 0.5
        // arrives, the loop restarts and picks the new front entry.
        wake_.wait_for(lock, std::chrono::duration<double>(at - now));
        continue;
      }
      Item item = std::move(first->second);
      due_.erase(first);
      lock.unlock();
      if (item.on_worker)
        item.work();
      else
        dispatcher_.Enqueue(std::move(item.work));
      lock.lock();
    }
    // Releases a Tick that is still waiting for a callback when the loop ends.
    ran_.notify_all();
  }
  engine::platform::MainThreadDispatcher& dispatcher_;
  // Fixed for the timer's life, since due times taken from one clock mean nothing on the other.
  const bool program_clock_;
  uint64_t ticker_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_, ran_;
  // Keyed by due time in seconds on the clock that Now() reads.
  std::multimap<double, Item> due_;
  std::deque<std::function<void()>> handed_;  // worker callbacks due now (program's clock)
  bool busy_ = false;                         // running a handed worker callback
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace detail

namespace {

std::mutex g_instance_mutex;
std::unique_ptr<AdsNetwork> g_instance;
std::mutex g_showing_mutex;
// Shared by all networks of the process. It is weak, so being registered as showing does not keep
// an ad alive.
std::weak_ptr<FullScreenAd> g_showing;

constexpr std::pair<AdFormat, const char*> kFormatNames[] = {
    {AdFormat::Banner, "banner"},     {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"}, {AdFormat::RewardedInterstitial, "rewarded_interstitial"},
    {AdFormat::AppOpen, "app_open"},
};
// Indexed by the numeric value of CallbackKind, so the order must follow the enum and every value
// below Count needs a name here.
constexpr const char* kCallbackNames[] = {"init", "load", "paid", "show", "closed", "reward"};

// Each problem is one more "; "-separated part of `error`, so one log line names them all.
void Note(std::string* error, const std::string& problem) {
  if (!error) return;
  if (!error->empty()) *error += "; ";
  *error += problem;
}

template <class T>
bool Read(const nlohmann::json& j, const char* key, T& out, std::string* error) {
  auto it = j.find(key);
  // A missing key counts as success and leaves `out` at its default. A value of the wrong type
  // also leaves it alone, because the assignment happens only after the conversion has succeeded.
  if (it == j.end()) return true;
  try {
    out = it->get<T>();
    return true;
  } catch (const nlohmann::json::exception&) {
    Note(error, std::string("\"") + key + "\" has the wrong type");
    return false;
  }
}

template <class T>
void ReadNumber(const nlohmann::json& j, const std::string& key, T& out, T lo, T hi, std::string* error) {
  std::string why;
  if (!engine::platform::ReadJsonNumber(j, key, out, lo, hi, &why)) Note(error, why);
}

// A [low, high] pair of seconds, each within [0, limit]; the pair is kept only when both are.
bool ReadSpan(const nlohmann::json& j, const char* key, double limit, double* low, double* high,
              std::string* error) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return false;
  if (!it->is_array() || it->size() != 2) {
    Note(error, std::string("\"") + key + "\" must be a list of two numbers of seconds");
    return false;
  }
  // Both numbers are read here first, so a bad second one leaves the defaults whole. They are then
  // put in order: [3, 1] gives low 1 and high 3.
  double v[2] = {0, 0};
  for (size_t k = 0; k < 2; ++k) {
    std::string why;
    if (!engine::platform::ReadJsonReal((*it)[k], 0.0, limit, &v[k], &why)) {
      Note(error, std::string("\"") + key + "\"[" + std::to_string(k) + "] " + why);
      return false;
    }
  }
  *low = std::min(v[0], v[1]);
  *high = std::max(v[0], v[1]);
  return true;
}

}  // namespace

const char* AdFormatName(AdFormat format) {
  for (auto& [f, name] : kFormatNames)
    if (f == format) return name;
  return "unknown";
}

AdsNetworkConfig AdsNetworkConfig::FromJson(const nlohmann::json& j, std::string* error) {
  AdsNetworkConfig c;
  if (!j.is_object()) {
    if (error) *error = "expected an object";
    return c;
  }
  // A seed of 0 makes the constructor take its seed from the clock, so runs differ; any other seed
  // gives a repeatable sequence of draws.
  ReadNumber(j, "seed", c.seed, uint32_t{0}, UINT32_MAX, error);
  ReadNumber(j, "fill_rate", c.fill_rate, 0.0, 1.0, error);
  ReadNumber(j, "load_failure_rate", c.load_failure_rate, 0.0, 1.0, error);
  ReadNumber(j, "show_failure_rate", c.show_failure_rate, 0.0, 1.0, error);
  Read(j, "currency", c.currency, error);
  ReadNumber(j, "precision", c.precision, 0, 3, error);
  ReadSpan(j, "latency_seconds", kMaxLatencySeconds, &c.latency_min_seconds, &c.latency_max_seconds, error);
  ReadSpan(j, "reward_latency_seconds", 60.0, &c.reward_latency_min_seconds, &c.reward_latency_max_seconds,
           error);
  if (auto it = j.find("revenue_micros"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) Note(error, "\"revenue_micros\" must be an object of ad kinds");
    for (auto& [f, name] : kFormatNames) {
      int64_t micros = 0;
      std::string why;
      // Up to a million currency units an impression: far beyond any real price, and the sums
      // of a long session stay far from the 64-bit limit.
      if (engine::platform::ReadJsonNumber(*it, name, micros, int64_t{0}, kMaxRevenueMicros, &why)) {
        // Without this test, a kind the file does not mention would have its entry overwritten
        // with 0.
        if (it->contains(name)) c.revenue_micros[f] = micros;
      } else {
        Note(error, "\"revenue_micros\"." + why);
      }
    }
  }
  std::vector<std::string> worker;
  // Names listed here move that kind of callback to the timer's thread: ["paid"] sets only the
  // flag at index 2. A name that matches no kind is ignored without a note.
  if (Read(j, "worker_thread_callbacks", worker, error))
    for (const std::string& w : worker)
      for (int k = 0; k < static_cast<int>(CallbackKind::Count); ++k)
        if (w == kCallbackNames[k]) c.worker_thread[k] = true;
  if (auto it = j.find("adapters"); it != j.end() && it->is_array()) {
    for (const nlohmann::json& a : *it) {
      AdapterConfig adapter;
      if (!a.is_object()) continue;
      Read(a, "name", adapter.name, error);
      Read(a, "class", adapter.class_name, error);
      Read(a, "ready", adapter.ready, error);
      // Adapters without a name are dropped, since Initialize reports their status in a map keyed
      // by name.
      if (!adapter.name.empty()) c.adapters.push_back(adapter);
    }
  }
  return c;
}

AdsNetworkConfig AdsNetworkConfig::Load() {
  std::optional<nlohmann::json> j = ReadConfigJson("ads_network.json");
  if (!j) {
    engine::LogError("ads_network.json is missing or malformed: the ads network uses its defaults");
    return {};
  }
  std::string error;
  AdsNetworkConfig c = FromJson(*j, &error);
  if (!error.empty()) engine::LogError("ads_network.json: " + error + "; each of these keeps its default");
  return c;
}

// ---- FullScreenAd

FullScreenAd::FullScreenAd(std::shared_ptr<detail::Timer> timer, const Setup& setup)
    : timer_(std::move(timer)),
      format_(setup.format),
      unit_id_(setup.unit_id),
      response_(setup.response),
      value_(setup.value),
      fails_to_show_(setup.fails_to_show),
      reward_delay_(setup.reward_delay) {
  std::copy(setup.worker, setup.worker + static_cast<int>(CallbackKind::Count), worker_);
}

void FullScreenAd::Deliver(CallbackKind kind, std::function<void()> work, double delay_seconds) {
  // Once the network and its timer are gone the lock yields null and the event is dropped
  // silently.
  if (std::shared_ptr<detail::Timer> timer = timer_.lock())
    timer->Post(delay_seconds, worker_[static_cast<int>(kind)], std::move(work));
}

void FullScreenAd::Show(std::function<void(const std::string&, double)> reward) {
  // Each callback captures this pointer, so the ad outlives its owner's release until the last
  // posted event has run.
  auto self = shared_from_this();
  // An ad is good for one showing. A second call gets error 3 through the failure event, and the
  // showing already in progress is not disturbed.
  if (state_.load() != State::Ready) {
    Deliver(CallbackKind::Show, [self] {
      if (self->OnAdFullScreenContentFailed)
        self->OnAdFullScreenContentFailed({3, "The ad is not ready to be shown."});
    });
    return;
  }
  if (fails_to_show_) {
    // A failed showing uses the ad up as well: the next Show reports error 3, and the reward
    // callback is never stored.
    state_ = State::Done;
    Deliver(CallbackKind::Show, [self] {
      if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed({1, "The ad failed to show."});
    });
    return;
  }
  state_ = State::Showing;
  reward_ = std::move(reward);
  {
    std::lock_guard lock(g_showing_mutex);
    g_showing = self;
  }
  // Drawn in the game window when there is one; the panel's close button closes the ad.
  FullScreenAdPanel::Present(self);
  Deliver(CallbackKind::Show, [self] {
    if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
    if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
  });
  Deliver(CallbackKind::Paid, [self] {
    if (self->OnAdPaid) self->OnAdPaid(self->value_);
  });
}

void FullScreenAd::Close(bool earned) {
  State expected = State::Showing;
  // The atomic exchange lets exactly one caller move the ad from Showing to Done, so a repeated
  // close cannot post the reward or the closed event twice.
  if (!state_.compare_exchange_strong(expected, State::Done)) return;
  {
    std::lock_guard lock(g_showing_mutex);
    // The entry is cleared only if it still names this ad; one shown later keeps its place.
    if (g_showing.lock().get() == this) g_showing.reset();
  }
  auto self = shared_from_this();
  const bool rewarded = format_ == AdFormat::Rewarded || format_ == AdFormat::RewardedInterstitial;
  // The reward waits for its own delay while the closed event is posted without one. With a reward
  // delay of 2 seconds, the owner normally hears of the close first and must not take it as a sign
  // that no reward is coming.
  if (earned && rewarded && reward_) {
    Deliver(
        CallbackKind::Reward, [self] { self->reward_("coins", 1.0); }, reward_delay_);
  }
  Deliver(CallbackKind::Closed, [self] {
    if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
  });
}

void FullScreenAd::Click() {
  if (state_.load() != State::Showing) return;
  auto self = shared_from_this();
  Deliver(CallbackKind::Show, [self] {
    if (self->OnAdClicked) self->OnAdClicked();
  });
}

// ---- BannerView

void BannerView::Show() {
  // Cleared even when the banner has not loaded yet, so a Show during loading undoes an earlier
  // hide and the load's answer then displays the banner.
  hidden_ = false;
  if (!loaded_.load() || destroyed_.load()) return;
  visible_ = true;
  // The exchange returns the old value, so the impression and its payment are posted on the first
  // display only, not each time the banner is hidden and shown again.
  if (impressed_.exchange(true)) return;
  auto self = shared_from_this();
  Post(CallbackKind::Show, [self] {
    if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
  });
  Post(CallbackKind::Paid, [self] {
    if (self->OnAdPaid) self->OnAdPaid(self->value_);
  });
}

void BannerView::Post(CallbackKind kind, std::function<void()> work) {
  if (std::shared_ptr<detail::Timer> timer = timer_.lock())
    timer->Post(0, worker_[static_cast<int>(kind)], std::move(work));
}

void BannerView::Destroy() {
  // Also silences a load still under way: its answer checks this flag and returns without raising
  // any event.
  destroyed_ = true;
  visible_ = false;
}

void BannerView::Click() {
  if (!visible_.load() || destroyed_.load()) return;
  auto self = shared_from_this();
  // All three events travel as one piece of work, so they arrive on one thread in this order:
  // clicked, opened, closed.
  Post(CallbackKind::Show, [self] {
    if (self->OnAdClicked) self->OnAdClicked();
    if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
    if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
  });
}

namespace {
float ScreenWidthPixels() {
  if (engine::ui::UiSystem* ui = engine::ui::UiSystem::Current()) return ui->screen_size().x;
  return 1280;
}
// One dp is one pixel at 160 dpi, so 50 dp on a 320 dpi screen are 100 pixels.
float Pixels(int dp) { return static_cast<float>(dp) * engine::platform::ScreenDpi() / 160.0f; }
}  // namespace

// A width of 640 dp gives a height of 64; 200 gives 20, raised to 32; 1280 gives 128, cut to 90.
AdSize AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width_dp) {
  // Landscape anchored banners are a little lower than portrait ones: 10% of the width, 32 to 90 dp.
  return {std::max(width_dp, 0), std::clamp(width_dp / 10, 32, 90), false};
}

float BannerView::GetWidthInPixels() const {
  return size_.full_width ? ScreenWidthPixels() : Pixels(size_.width);
}
float BannerView::GetHeightInPixels() const { return Pixels(size_.height); }

// ---- AdsNetwork

AdsNetwork::AdsNetwork(AdsNetworkConfig config, engine::platform::MainThreadDispatcher& dispatcher)
    : config_(std::move(config)),
      timer_(std::make_shared<detail::Timer>(dispatcher)),
      random_(config_.seed
                  ? config_.seed
                  : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

AdsNetwork::~AdsNetwork() = default;

AdsNetwork& AdsNetwork::Instance() {
  // Held while the configuration loads, so simultaneous first callers get the same network. The
  // reference returned is good only until Reset replaces it.
  std::lock_guard lock(g_instance_mutex);
  if (!g_instance) g_instance = std::make_unique<AdsNetwork>(AdsNetworkConfig::Load());
  return *g_instance;
}

void AdsNetwork::Reset(std::unique_ptr<AdsNetwork> network) {
  // Declared outside the locked block so the old network is destroyed after the mutex is released.
  // Its timer waits for a running callback, and that callback may itself call Instance(), which
  // would deadlock if the mutex were still held. After a reset to null, the next Instance() builds
  // a new network.
  std::unique_ptr<AdsNetwork> old;
  {
    std::lock_guard lock(g_instance_mutex);
    old = std::move(g_instance);
    g_instance = std::move(network);
  }
}

void AdsNetwork::SetAdapterConsent(const std::string& adapter, const AdapterConsent& consent) {
  std::lock_guard lock(mutex_);
  consent_[adapter] = consent;
}

std::optional<AdapterConsent> AdsNetwork::AdapterConsentOf(const std::string& adapter) const {
  std::lock_guard lock(mutex_);
  auto it = consent_.find(adapter);
  if (it == consent_.end()) return std::nullopt;
  return it->second;
}

void AdsNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
  std::lock_guard lock(mutex_);
  request_ = configuration;
}

RequestConfiguration AdsNetwork::request_configuration() const {
  std::lock_guard lock(mutex_);
  return request_;
}

double AdsNetwork::NextUnit() {
  // Guards random_, which loads on several threads may share. Callers must not hold mutex_
  // already, so the locked blocks in the load functions draw from random_ directly.
  std::lock_guard lock(mutex_);
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

double AdsNetwork::NextLatency() {
  const double u = NextUnit();
  // Spreads the draw evenly over the span: with 0.5 to 2.0 seconds and u = 0.5 the delay is 1.25.
  return config_.latency_min_seconds + u * (config_.latency_max_seconds - config_.latency_min_seconds);
}

void AdsNetwork::Deliver(CallbackKind kind, double delay_seconds, std::function<void()> work) {
  timer_->Post(delay_seconds, config_.worker_thread[static_cast<int>(kind)], std::move(work));
}

void AdsNetwork::Initialize(std::function<void(const std::map<std::string, AdapterStatus>&)> done) {
  std::map<std::string, AdapterStatus> status;
  for (const AdapterConfig& a : config_.adapters) {
    AdapterStatus s;
    s.ready = a.ready;
    s.description = a.ready ? "Ready" : "Adapter did not start";
    // Reported in the status only; the callback's own delay is drawn separately below.
    s.latency_seconds = NextLatency();
    status[a.name] = s;
  }
  const double delay = NextLatency();
  // Set before the answer is delivered, so loads requested right after this call are accepted
  // without waiting for `done`.
  initialized_ = true;
  Deliver(CallbackKind::Init, delay, [done = std::move(done), status = std::move(status)] {
    if (done) done(status);
  });
}

void AdsNetwork::Load(AdFormat format, const std::string& unit_id, FullScreenLoadCallback done) {
  ++load_requests_;
  const double delay = NextLatency();
  // Moves `done` into the posted work, so it can be called once per load; every use below returns
  // straight away. Failures take the same drawn delay as a successful load.
  auto fail = [&](int code, std::string message) {
    Deliver(CallbackKind::Load, delay, [done = std::move(done), error = AdError{code, std::move(message)}] {
      if (done) done(nullptr, &error);
    });
  };
  if (unit_id.empty()) return fail(1, "Invalid request: the ad unit identifier is empty.");
  if (format == AdFormat::Banner) return fail(1, "Invalid request: banners load through a banner view.");
  if (!initialized_.load()) return fail(0, "Internal error: the ads network is not initialised.");
  // Failure and fill are separate draws: with a failure rate of 0.1 and a fill rate of 0.8, about
  // 0.9 * 0.8 = 72% of loads succeed.
  if (NextUnit() < config_.load_failure_rate) return fail(2, "Network error.");
  if (NextUnit() >= config_.fill_rate) return fail(3, "No fill.");

  FullScreenAd::Setup setup;
  setup.format = format;
  setup.unit_id = unit_id;
  {
    std::lock_guard lock(mutex_);
    setup.response.response_id = "resp-" + std::to_string(next_response_++);
    if (!config_.adapters.empty()) {
      const size_t pick = std::uniform_int_distribution<size_t>(0, config_.adapters.size() - 1)(random_);
      setup.response.mediation_adapter_class_name = config_.adapters[pick].class_name;
    }
  }
  auto revenue = config_.revenue_micros.find(format);
  // A format without a configured price is paid as 0; the paid event is still raised.
  setup.value = {revenue == config_.revenue_micros.end() ? 0 : revenue->second, config_.currency,
                 config_.precision};
  // Settled at load time but not revealed: the owner receives a normal ad and learns of the
  // failure when it calls Show.
  setup.fails_to_show = NextUnit() < config_.show_failure_rate;
  setup.reward_delay = config_.reward_latency_min_seconds +
                       NextUnit() * (config_.reward_latency_max_seconds - config_.reward_latency_min_seconds);
  setup.worker = config_.worker_thread;
  std::shared_ptr<FullScreenAd> ad(new FullScreenAd(timer_, setup));
  // The posted work holds the ad until the callback has run; after that it lives only as long as
  // someone keeps a reference.
  Deliver(CallbackKind::Load, delay, [done = std::move(done), ad] {
    if (done) done(ad, nullptr);
  });
}

std::shared_ptr<BannerView> AdsNetwork::LoadBanner(const std::string& unit_id, AdSize size,
                                                   BannerView::Position position) {
  ++load_requests_;
  std::shared_ptr<BannerView> view(new BannerView(timer_, unit_id, size, position, config_.worker_thread));
  {
    std::lock_guard lock(mutex_);
    // Entries of released banners are swept out on each load, so the list does not grow over a
    // long session.
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
    banners_.push_back(view);
    view->creative_ = next_creative_++;
  }
  const double delay = NextLatency();
  // The outcome is fixed here, but the owner learns it only through the view's events; the view is
  // returned even when the load is going to fail.
  std::optional<AdError> error;
  if (unit_id.empty())
    error = AdError{1, "Invalid request: the ad unit identifier is empty."};
  else if (!initialized_.load())
    error = AdError{0, "Internal error: the ads network is not initialised."};
  else if (NextUnit() < config_.load_failure_rate)
    error = AdError{2, "Network error."};
  else if (NextUnit() >= config_.fill_rate)
    error = AdError{3, "No fill."};
  if (!error) {
    std::lock_guard lock(mutex_);
    view->response_.response_id = "resp-" + std::to_string(next_response_++);
    if (!config_.adapters.empty())
      view->response_.mediation_adapter_class_name =
          config_.adapters[std::uniform_int_distribution<size_t>(0, config_.adapters.size() - 1)(random_)]
              .class_name;
    auto revenue = config_.revenue_micros.find(AdFormat::Banner);
    view->value_ = {revenue == config_.revenue_micros.end() ? 0 : revenue->second, config_.currency,
                    config_.precision};
  }
  // The view's owner sets its events right after this call, so the answer always comes on a
  // later main-thread dispatch, never from the timer thread.
  timer_->Post(delay, false, [view, error] {
    if (view->destroyed_.load()) return;
    if (error) {
      if (view->OnBannerAdLoadFailed) view->OnBannerAdLoadFailed(*error);
      return;
    }
    // Must precede Show, which returns early for a banner that has not loaded.
    view->loaded_ = true;
    // A banner view appears as soon as it has loaded, unless its owner hid it meanwhile.
    if (!view->hidden_.load()) view->Show();
    if (view->OnBannerAdLoaded) view->OnBannerAdLoaded();
  });
  return view;
}

std::vector<std::shared_ptr<BannerView>> AdsNetwork::VisibleBanners() const {
  std::vector<std::shared_ptr<BannerView>> out;
  std::lock_guard lock(mutex_);
  // Locking the weak pointer skips banners whose owners have released them and keeps the others
  // alive for as long as the caller holds the list.
  for (const std::weak_ptr<BannerView>& w : banners_)
    if (std::shared_ptr<BannerView> v = w.lock(); v && v->loaded() && v->visible() && !v->destroyed())
      out.push_back(std::move(v));
  return out;
}

std::shared_ptr<FullScreenAd> AdsNetwork::ShowingAd() const {
  std::lock_guard lock(g_showing_mutex);
  // Null when no ad is showing, or when the one that was has been released.
  return g_showing.lock();
}

}  // namespace services
