// Delayed and repeating calls of behaviours' registered operations, by name, in game time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;

class DelayedCalls {
 public:
  explicit DelayedCalls(const double* game_time) : game_time_(game_time) {}
  // period < 0: once.
  void Schedule(Component* owner, std::string_view op, float delay, float period);
  void Cancel(const Component* owner);
  void Cancel(const Component* owner, std::string_view op);
  bool IsPending(const Component* owner) const;
  bool IsPending(const Component* owner, std::string_view op) const;
  int PendingCount() const;
  // Runs every call that is due. Calls made due during the pass run in it too.
  void RunDue();

 private:
  struct Call {
    Ref<Component> owner;
    std::string op;
    double due;
    float period;
    bool cancelled;
  };
  const double* game_time_;
  std::vector<Call> calls_;
  int running_ = 0;
};

}  // namespace engine
