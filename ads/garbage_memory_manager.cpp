#include "ads/garbage_memory_manager.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/scene_file/reflect.h"

namespace {

// The trim pad an incremental step leaves: each step frees the top of the heap in slices of
// this many bytes per millisecond of its slice, so a step is bounded however large the heap.
constexpr size_t kStepBytesPerMillisecond = 1 << 20;

}  // namespace

GarbageMemoryManager::Heap GarbageMemoryManager::AllocatorHeap() {
  // A step right after a reading (as the housekeeper takes one) uses that reading's free top
  // instead of walking the allocator's lists a second time.
  struct Reading {
    size_t keepcost = 0;
    bool fresh = false;
  };
  auto reading = std::make_shared<Reading>();
  Heap h;
  h.usedBytes = [reading] {
    const struct mallinfo2 info = mallinfo2();
    reading->keepcost = info.keepcost;
    reading->fresh = true;
    return static_cast<int64_t>(std::min<size_t>(info.uordblks + info.hblkhd, INT64_MAX));
  };
  h.collectFull = [reading] {
    reading->fresh = false;
    malloc_trim(0);
  };
  h.collectIncremental = [reading](int64_t milliseconds) {
    const size_t keepcost = reading->fresh ? reading->keepcost : mallinfo2().keepcost;
    reading->fresh = false;
    const size_t slice = static_cast<size_t>(std::max<int64_t>(milliseconds, 1)) * kStepBytesPerMillisecond;
    // Keep all but one slice of the free top: what lies above the pad goes back to the system.
    const size_t pad = keepcost > slice ? keepcost - slice : 0;
    malloc_trim(pad);
  };
  h.setAutomatic = [](bool enabled) {
    // The allocator trims by itself once its free top passes this threshold; the default
    // is 128 KiB. Disabled: only the housekeeper trims.
    mallopt(M_TRIM_THRESHOLD, enabled ? 128 * 1024 : INT32_MAX);
  };
  return h;
}

GarbageMemoryManager::Heap& GarbageMemoryManager::CurrentHeap() {
  static Heap heap = AllocatorHeap();
  return heap;
}

void GarbageMemoryManager::Start() {
  if (CurrentHeap().setAutomatic) CurrentHeap().setAutomatic(false);
}

void GarbageMemoryManager::Update() {
  const float dt = engine::GetTime().unscaled_delta_time;
  if (std::isfinite(dt) && dt > 0) since_reading_ += dt;
  if (since_reading_ < kReadingSeconds) return;
  since_reading_ = 0;
  if (CurrentHeap().usedBytes) Step(CurrentHeap().usedBytes());
}

void GarbageMemoryManager::Step(int64_t m) {
  Heap& heap = CurrentHeap();
  if (m < lastFrameMemory) nextCollectAt = m + kCollectAfterAllocating;
  if (m <= kHighWater) {
    if (m >= nextCollectAt && heap.collectIncremental)
      heap.collectIncremental(kIncrementalSliceNanoseconds / 1000000);
  } else if (heap.collectFull) {
    heap.collectFull();
  }
  lastFrameMemory = m;
}
