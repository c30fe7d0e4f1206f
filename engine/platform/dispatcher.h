// Hands work from any thread to the main thread, which runs it at the start of a frame
// (web request completions, service stand-in callbacks).
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine::platform {

class MainThreadDispatcher {
 public:
  // Safe from any thread.
  void Enqueue(std::function<void()> work);
  // On the main thread: runs, in order, everything queued before the call. Work queued while
  // these run waits for the next call. An exception from one piece is logged and the rest run.
  // Returns how many ran.
  size_t RunPending();
  size_t PendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

// The process-wide dispatcher the frame loop drains.
MainThreadDispatcher& Dispatcher();

}  // namespace engine::platform
