// Main-thread work queue.
#include "engine/platform/dispatcher.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine::platform {

void MainThreadDispatcher::Enqueue(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

size_t MainThreadDispatcher::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      LogError(std::string("Main-thread work failed: ") + e.what());
    } catch (...) {
      LogError("Main-thread work failed with an unknown exception");
    }
  }
  return batch.size();
}

size_t MainThreadDispatcher::PendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

MainThreadDispatcher& Dispatcher() {
  // Never destroyed: service threads may still hand work over while the process exits, after
  // function statics are gone.
  static MainThreadDispatcher* const dispatcher = new MainThreadDispatcher;
  return *dispatcher;
}

}  // namespace engine::platform
