// Base of everything a scene holds (scene objects and their components), and the weak
// handle `Ref<T>` that knows when its target was destroyed. A destroyed target reads as
// empty instead of dangling: the target shares a small life token with every handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeToken>& life_token() const { return life_; }
  // False from the moment destruction is carried out (end of the frame for Destroy()).
  bool alive() const { return life_->alive; }
  // Unique per process, never reused.
  uint64_t instance_id() const { return id_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
  uint64_t id_ = NextId();
  static uint64_t NextId() {
    static uint64_t next = 1;
    return next++;
  }
};

// Weak handle. Copyable, cheap; `get()` is null once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) token_ = target->life_token();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : token_(other.token()), ptr_(other.raw()) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Was set to a target that has since been destroyed.
  bool destroyed() const { return token_ && !token_->alive; }
  void reset() {
    token_.reset();
    ptr_ = nullptr;
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  const std::shared_ptr<LifeToken>& token() const { return token_; }
  T* raw() const { return ptr_; }

 private:
  std::shared_ptr<LifeToken> token_;
  T* ptr_ = nullptr;
};

}  // namespace engine
