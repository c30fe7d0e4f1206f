/*
 * Keeps a flat list of named calls and runs those whose game time has come. Cancelling only marks
 * an entry; RunDue does the erasing, once no pass is walking the list. This lets an operation
 * schedule or cancel calls while it is itself being run.
 */
#include "engine/core/delayed_calls.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

void DelayedCalls::Schedule(Component* owner, std::string_view op, float delay, float period) {
  calls_.push_back({Ref<Component>(owner), std::string(op), *game_time_ + delay, period, false});
}

void DelayedCalls::Cancel(const Component* owner) {
  for (auto& c : calls_)
    if (c.owner.raw() == owner) c.cancelled = true;
}

void DelayedCalls::Cancel(const Component* owner, std::string_view op) {
  for (auto& c : calls_)
    if (c.owner.raw() == owner && c.op == op) c.cancelled = true;
}

bool DelayedCalls::IsPending(const Component* owner) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return !c.cancelled && c.owner.get() == owner; });
}

bool DelayedCalls::IsPending(const Component* owner, std::string_view op) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return !c.cancelled && c.owner.get() == owner && c.op == op; });
}

int DelayedCalls::PendingCount() const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled; }));
}

void DelayedCalls::RunDue() {
  constexpr double kEps = 1e-6;
  ++running_;
  const double now = *game_time_;
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (calls_[i].cancelled) continue;
    Component* owner = calls_[i].owner.get();
    if (!owner) {
      calls_[i].cancelled = true;
      continue;
    }
    if (calls_[i].due > now + kEps) continue;
    const std::string op = calls_[i].op;
    // The entry is updated before the call, so a cancel made by the operation sticks. A repeat
    // moves on from its due time, not from now: due 1.0 with period 0.5 at time 2.2 runs once and
    // becomes 1.5, leaving the rest to later passes.
    if (calls_[i].period > 0)
      calls_[i].due += calls_[i].period;
    else
      calls_[i].cancelled = true;
    CallOperation(*owner, op);  // may schedule or cancel calls: index loop, no references kept
  }
  --running_;
  if (running_ == 0) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace engine
