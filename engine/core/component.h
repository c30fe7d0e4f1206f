// Components hang on scene objects. Every component sees creation, enable, start,
// disable and destroy; behaviours (behaviour.h) add per-frame work, stepped tasks,
// delayed calls, trigger and focus callbacks.
//
// Lifecycle, driven by the owner's active-in-hierarchy state and the enabled flag:
//   OnCreate  once, when the owner is first active in the hierarchy (at once for an
//             object that is active when it joins a live scene)
//   OnEnable  every time it becomes active-and-enabled
//   Start     once, in the start phase of the first frame in which it is active-and-enabled
//   OnDisable every time it stops being active-and-enabled (also before destruction)
//   OnDestroy once, when destroyed, if it was created
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
class Engine;
class Behaviour;

// The per-frame (and per-fixed-step) calls a behaviour type overrides. The engine visits a
// behaviour in a phase only when its type overrides that call, so idle behaviours cost nothing.
enum FrameHook : unsigned {
  kHookUpdate = 1u,
  kHookLateUpdate = 2u,
  kHookGui = 4u,
  kHookFixedUpdate = 8u,
  kHookAll = 15u
};
// A direct call of one per-frame hook of a known type, kept in the engine's per-frame lists
// beside the behaviour so a pass makes one call per behaviour with no lookup in between.
using FrameCall = void (*)(Behaviour*);

class Component : public Object {
 public:
  ~Component() override;

  virtual std::string_view TypeName() const = 0;
  // FrameHook bits of this type (SW_COMPONENT fills it in; without it, every call is made).
  virtual unsigned FrameHooks() const { return kHookAll; }
  // The direct call of the one hook `hook` of this type (SW_COMPONENT fills it in; null: the
  // engine makes the virtual call).
  virtual FrameCall FrameCallFor(unsigned hook) const {
    (void)hook;
    return nullptr;
  }

  SceneObject* scene_object() const { return owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Owner active in the hierarchy and this component enabled, and OnEnable has run.
  bool IsActiveAndEnabled() const { return live_; }
  bool created() const { return created_; }
  bool started() const { return started_; }

  // Components come from pools of equal-sized slots, so the components of one type created one
  // after another sit side by side in memory and the per-frame passes walk them in order
  // instead of hopping across the heap. (Sanitizer builds use the ordinary heap, so every
  // use after free is still caught.)
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
    (void)size;  // the unsized global form: clang declares the sized ones only on request
    ::operator delete(p, align);
  }

  // Lifecycle callbacks (see the top of this file); the engine calls them.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Engine;
  void Activate();
  void Deactivate();
  void Teardown();

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  int update_slot_ = -1;                 // place in the engine's list of created behaviours
  int hook_slot_[4] = {-1, -1, -1, -1};  // place in each per-frame list, -1 when not in it
  uint64_t creation_order_ = 0;          // per-frame lists run in creation order
};

namespace detail {
// Which per-frame calls a type overrides, from the types of its member pointers: a call it
// does not override still names the do-nothing one of Behaviour.
template <class U, class L, class G, class F>
constexpr unsigned HookBits(U, L, G, F) {
  using None = void (Behaviour::*)();
  return (std::is_same_v<U, None> ? 0u : kHookUpdate) | (std::is_same_v<L, None> ? 0u : kHookLateUpdate) |
         (std::is_same_v<G, None> ? 0u : kHookGui) | (std::is_same_v<F, None> ? 0u : kHookFixedUpdate);
}
}  // namespace detail

}  // namespace engine

// Declares a component's registered type name. Put it first in the class body.
#define SW_COMPONENT(Type)                                                                                  \
 public:                                                                                                    \
  static constexpr std::string_view kTypeName = #Type;                                                      \
  std::string_view TypeName() const override { return kTypeName; }                                          \
  unsigned FrameHooks() const override {                                                                    \
    return []<class T>(const T*) {                                                                          \
      if constexpr (requires { &T::Update; })                                                               \
        return ::engine::detail::HookBits(&T::Update, &T::LateUpdate, &T::OnGui, &T::FixedUpdate);          \
      else                                                                                                  \
        return 0u;                                                                                          \
    }(this);                                                                                                \
  }                                                                                                         \
  ::engine::FrameCall FrameCallFor(unsigned hook) const override {                                          \
    return []<class T>(const T* self, unsigned h) -> ::engine::FrameCall {                                  \
      if constexpr (requires { &T::Update; }) {                                                             \
        /* A subclass that does not declare itself gets the virtual call. */                                \
        if (typeid(*self) != typeid(T)) return nullptr;                                                     \
        if (h == ::engine::kHookUpdate)                                                                     \
          return [](::engine::Behaviour* b) { static_cast<T*>(b)->T::Update(); };                           \
        if (h == ::engine::kHookLateUpdate)                                                                 \
          return [](::engine::Behaviour* b) { static_cast<T*>(b)->T::LateUpdate(); };                       \
        if (h == ::engine::kHookGui) return [](::engine::Behaviour* b) { static_cast<T*>(b)->T::OnGui(); }; \
        if (h == ::engine::kHookFixedUpdate)                                                                \
          return [](::engine::Behaviour* b) { static_cast<T*>(b)->T::FixedUpdate(); };                      \
      }                                                                                                     \
      (void)self;                                                                                           \
      (void)h;                                                                                              \
      return nullptr;                                                                                       \
    }(this, hook);                                                                                          \
  }                                                                                                         \
                                                                                                            \
 public:
