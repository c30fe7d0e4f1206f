// The memory housekeeper. This program has no garbage-collected heap: the heap it keeps in
// check is the C library's allocator. Its used size is the allocator's own statistics
// (mallinfo2: bytes in use in the arena and in mapped blocks); a "collection" hands the
// allocator's free memory back to the system (malloc_trim), and an incremental step does a
// bounded part of that: it trims only what lies above a pad, so one step never walks more than
// a slice of the heap's top. Automatic trimming by the allocator itself is switched off on
// start (its own threshold), the housekeeper decides instead; AdConstants::EnableGC() gives it
// back to the allocator on a low-memory warning.
//
// Reading the statistics walks the allocator's free lists (milliseconds on a fragmented heap),
// so the housekeeper reads and decides at most every kReadingSeconds of real time, not on every
// frame; each decision is the same as a per-frame one would be (Step).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/behaviour.h"

class GarbageMemoryManager : public engine::Behaviour {
  SW_COMPONENT(GarbageMemoryManager)

  static constexpr int64_t kCollectAfterAllocating = 8388608;  // 8 MB
  static constexpr int64_t kHighWater = 134217728;             // 128 MB
  // The collector's configured incremental time slice, nanoseconds (3 ms).
  static constexpr int64_t kIncrementalSliceNanoseconds = 3000000;

  static constexpr float kReadingSeconds = 0.5f;

  int64_t lastFrameMemory = 0;
  int64_t nextCollectAt = 0;

  // The heap the housekeeper watches; tests replace it.
  struct Heap {
    std::function<int64_t()> usedBytes;
    std::function<void()> collectFull;                             // generation 0, at once
    std::function<void(int64_t milliseconds)> collectIncremental;  // one bounded step
    std::function<void(bool enabled)> setAutomatic;                // the collector's own automatic mode
  };
  static Heap& CurrentHeap();
  // The C allocator's heap (the default).
  static Heap AllocatorHeap();

  void Start() override;
  void Update() override;
  // One frame's decision on a used size of `m` bytes.
  void Step(int64_t m);

  template <class V>
  void Fields(V&) {}

 private:
  float since_reading_ = kReadingSeconds;  // the first frame reads
};
