// Slots addressed by generational handles: a freed slot is reused with a new generation, so
// handles to its previous occupant stop matching.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine::physics::internal {

template <class T, class Tag>
class SlotArray {
 public:
  using Id = Handle<Tag>;

  Id Insert(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    slots_[index].value.emplace(std::move(value));
    ++count_;
    return {index, slots_[index].generation};
  }

  T* Get(Id id) {
    if (id.IsNull() || id.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.index];
    return slot.generation == id.generation && slot.value ? &*slot.value : nullptr;
  }
  const T* Get(Id id) const { return const_cast<SlotArray*>(this)->Get(id); }

  // The value leaves the array (the caller may still need it to tear down); the slot's
  // generation moves on at once.
  std::optional<T> Take(Id id) {
    if (!Get(id)) return std::nullopt;
    Slot& slot = slots_[id.index];
    std::optional<T> out = std::move(slot.value);
    slot.value.reset();
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(id.index);
    --count_;
    return out;
  }

  template <class F>
  void ForEach(F&& f) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f(Id{i, slots_[i].generation}, *slots_[i].value);
  }
  template <class F>
  void ForEach(F&& f) const {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f(Id{i, slots_[i].generation}, *slots_[i].value);
  }

  int size() const { return count_; }

 private:
  struct Slot {
    uint32_t generation = 1;
    std::optional<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  int count_ = 0;
};

}  // namespace engine::physics::internal
