// Event slots: what happens when a button is clicked or a panel event fires. Scene data
// binds calls of registered operations on target objects; code adds listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

struct EventBinding {
  Ref<SceneObject> target;
  std::string target_path;  // as written in the scene file, for messages
  std::string call;         // "Type.Operation" or "Operation"
  OpArg arg;
};

class EventSlot {
 public:
  std::vector<EventBinding> bindings;

  int AddListener(std::function<void()> listener);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  int listener_count() const { return static_cast<int>(listeners_.size()); }
  bool empty() const { return bindings.empty() && listeners_.empty(); }

  // Scene bindings first (in order), then code listeners (in the order added).
  void Invoke() const;

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int next_id_ = 1;
};

}  // namespace engine
