#include "engine/core/event_slot.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

int EventSlot::AddListener(std::function<void()> listener) {
  listeners_.push_back({next_id_, std::move(listener)});
  return next_id_++;
}

void EventSlot::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void EventSlot::Invoke() const {
  // Copies: a call may change this slot (a listener removing itself, a scene reload).
  const auto bindings_now = bindings;
  const auto listeners_now = listeners_;
  for (const EventBinding& b : bindings_now) {
    SceneObject* target = b.target.get();
    if (!target) {
      LogWarning("Event target " + b.target_path + " is gone; " + b.call + " not called");
      continue;
    }
    CallOperation(*target, b.call, b.arg);
  }
  for (auto& [id, fn] : listeners_now) fn();
}

}  // namespace engine
