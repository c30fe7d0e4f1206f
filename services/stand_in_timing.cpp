#include "services/stand_in_timing.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/dispatcher.h"

namespace services {
namespace {

constexpr double kMaxLatencySeconds = 600;
std::atomic<uint64_t> g_generation{1};

bool Seconds(const nlohmann::json& v, double* out) {
  if (!v.is_number()) return false;
  const double s = v.get<double>();
  if (!std::isfinite(s) || s < 0 || s > kMaxLatencySeconds) return false;
  *out = s;
  return true;
}

// The program's real time when an engine runs (the system clock in a window, the fixed step of
// a headless run, so a headless script sees the same answers at the same frames), else the
// steady clock.
double Now(const engine::Engine* e) {
  if (e) return e->RealTime();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One waiting answer: looks at the clock once a frame until it is due. A clock that changed
// (another engine) no longer measures the wait: the answer comes at once.
void Wait(double due, const engine::Engine* clock, uint64_t generation,
          std::shared_ptr<std::function<void()>> work) {
  engine::platform::Dispatcher().Enqueue([due, clock, generation, work] {
    if (generation != g_generation.load()) return;
    const engine::Engine* e = engine::Engine::Current();
    if (e == clock && Now(e) < due) return Wait(due, clock, generation, work);
    (*work)();
  });
}

}  // namespace

void Latency::Read(const nlohmann::json& j, const char* key, std::string* error) {
  auto it = j.find(key);
  if (it == j.end()) return;
  double lo = 0, hi = 0;
  if (Seconds(*it, &lo)) {
    min_seconds = max_seconds = lo;
    return;
  }
  if (it->is_array() && it->size() == 2 && Seconds((*it)[0], &lo) && Seconds((*it)[1], &hi) && lo <= hi) {
    min_seconds = lo;
    max_seconds = hi;
    return;
  }
  if (error) *error = std::string("\"") + key + "\" must be seconds (0 to 600) or a [min, max] pair of them";
}

void ReadRate(const nlohmann::json& j, const char* key, double* rate, std::string* error) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_number()) {
    const double r = it->get<double>();
    if (std::isfinite(r) && r >= 0 && r <= 1) {
      *rate = r;
      return;
    }
  }
  if (error) *error = std::string("\"") + key + "\" must be a chance from 0 to 1";
}

void StandInDice::Seed(uint32_t seed) { random_.seed(seed ? seed : std::random_device{}()); }

double StandInDice::Seconds(const Latency& latency) {
  if (!(latency.max_seconds > latency.min_seconds)) return latency.min_seconds;
  return std::uniform_real_distribution<double>(latency.min_seconds, latency.max_seconds)(random_);
}

bool StandInDice::Happens(double rate) {
  if (!(rate > 0)) return false;
  if (rate >= 1) return true;
  return std::uniform_real_distribution<double>(0, 1)(random_) < rate;
}

void AnswerLater(double seconds, std::function<void()> work) {
  if (!work) return;
  const engine::Engine* clock = engine::Engine::Current();
  const double due = Now(clock) + (std::isfinite(seconds) && seconds > 0 ? seconds : 0);
  Wait(due, clock, g_generation.load(), std::make_shared<std::function<void()>>(std::move(work)));
}

void ForgetLateAnswers() { ++g_generation; }

}  // namespace services
