/*
 * Allocates components from size-class pools and drives them through creation, enabling, disabling
 * and teardown. SetEnabled stores the flag and, while the owner is active, passes control to
 * Activate or Deactivate. These tell the current engine about a change before they run the
 * matching callback, so the engine's lists are already up to date when user code runs. They also
 * set their state flags ahead of the callbacks, because a callback may switch the same component
 * again.
 */
#include "engine/core/component.h"

#include <cstddef>
#include <mutex>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Slots of one size class (a multiple of 16 bytes) carved in order from big blocks; a freed slot
// goes on a free list and is handed out again first. Blocks are kept for the process's life.
class SlotPool {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kMaxSize = 1024;  // larger components use the ordinary heap
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  void* Take(std::size_t size) {
    // Rounds up to a class: 40 bytes gives (40 + 15) / 16 = 3, so a 48-byte slot.
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    std::lock_guard lock(mutex_);
    Class& c = classes_[cls];
    if (c.free) {
      FreeSlot* slot = c.free;
      c.free = slot->next;
      return slot;
    }
    const std::size_t bytes = cls * kGrain;
    if (c.left < bytes) {
      c.next = static_cast<std::byte*>(::operator new(kBlockBytes));
      c.left = kBlockBytes;
    }
    void* slot = c.next;
    c.next += bytes;
    c.left -= bytes;
    return slot;
  }
  void Give(void* p, std::size_t size) {
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    std::lock_guard lock(mutex_);
    Class& c = classes_[cls];
    // The link lives in the freed slot's own bytes, so the free list needs no extra memory. The
    // size must be the one given to Take, or the slot joins the wrong class.
    c.free = new (p) FreeSlot{c.free};
  }

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  struct Class {
    FreeSlot* free = nullptr;
    std::byte* next = nullptr;
    std::size_t left = 0;
  };
  std::mutex mutex_;
  Class classes_[kMaxSize / kGrain + 1];
};

SlotPool& Pool() {
  static SlotPool* const pool = new SlotPool;  // never destroyed: components may outlive statics
  return *pool;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  if (!kPooled || size > SlotPool::kMaxSize) return ::operator new(size);
  return Pool().Take(size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size > SlotPool::kMaxSize) {
    ::operator delete(p);
    return;
  }
  Pool().Give(p, size);
}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!owner_ || !owner_->active_in_hierarchy()) return;
  if (enabled)
    Activate();
  else
    Deactivate();
}

void Component::Activate() {
  Engine* engine = Engine::Current();
  if (!created_) {
    created_ = true;
    if (engine) engine->OnComponentCreated(this);
    OnCreate();
    // OnCreate may have deactivated the owner or this component.
    if (!owner_ || !owner_->active_in_hierarchy()) return;
  }
  // OnCreate may have switched this component off, or already made it live through a nested call,
  // so the state is read afresh.
  if (enabled_ && !live_ && alive()) {
    live_ = true;
    if (engine) engine->OnComponentLive(this);
    OnEnable();
  }
}

void Component::Deactivate() {
  if (!live_) return;
  live_ = false;
  if (Engine* engine = Engine::Current()) engine->OnComponentIdle(this);
  OnDisable();
  if (auto* b = dynamic_cast<Behaviour*>(this)) b->StopAllTasks();
}

void Component::Teardown() {
  // The engine is told after OnDestroy, so calls and tasks that OnDestroy schedules are dropped as
  // well.
  Deactivate();
  if (created_) OnDestroy();
  if (Engine* engine = Engine::Current()) engine->OnComponentTeardown(this);
  MarkDead();
}

}  // namespace engine
