#include "engine/platform/service_clock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/platform/web_request.h"

namespace engine::platform {
namespace {

struct State {
  std::mutex mutex;
  bool following = false;
  double program_now = 0;    // the program's clock, as last advanced
  double epoch_start = 0;    // Unix seconds when following began
  double program_start = 0;  // the program's clock then
  uint64_t next_id = 1;
  std::map<uint64_t, std::shared_ptr<ServiceTicker>> tickers;  // by id: the order they were added
};

// Never destroyed: stand-ins kept in other statics leave it at exit, in any order.
State& S() {
  static State* state = new State;
  return *state;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double UnixSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void FollowProgramClock(double now_seconds) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.following = true;
  s.program_now = s.program_start = now_seconds;
  s.epoch_start = UnixSeconds();
}

void StopFollowingProgramClock() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.following = false;
}

bool FollowsProgramClock() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.following;
}

double ServiceNow() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.following ? s.program_now : SteadySeconds();
}

double ServiceEpochNow() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.following ? s.epoch_start + (s.program_now - s.program_start) : UnixSeconds();
}

void AdvanceServiceClock(double now_seconds) {
  State& s = S();
  std::vector<std::shared_ptr<ServiceTicker>> tickers;
  {
    std::lock_guard lock(s.mutex);
    if (!s.following) return;
    if (now_seconds > s.program_now) s.program_now = now_seconds;
    now_seconds = s.program_now;
    for (auto& [id, ticker] : s.tickers) tickers.push_back(ticker);
  }
  // A request made in one frame is answered at the start of the next, whatever its real time.
  WebRequests().WaitUntilAnswered();
  for (const auto& ticker : tickers) (*ticker)(now_seconds);
}

uint64_t AddServiceTicker(ServiceTicker ticker) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  const uint64_t id = s.next_id++;
  s.tickers[id] = std::make_shared<ServiceTicker>(std::move(ticker));
  return id;
}

void RemoveServiceTicker(uint64_t id) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.tickers.erase(id);
}

}  // namespace engine::platform
