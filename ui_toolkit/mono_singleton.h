// Single-instance bases for behaviours.
//
// MonoSingleton<T>: `T::Instance()` finds the one T in the loaded scenes or, when there is
// none, creates an object "[Singleton] T" holding it that persists across scene loads.
// GenericSingletonClass<T>: the same lazy lookup (the created object is named plain "T"),
// and every later T destroys its own object when it is created, so the first one stays.
//
// Both return null only when no engine is running. Main thread only; MonoSingleton still
// serialises its lookup under a per-type lock.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace singleton_detail {

// Active components of type T in the loaded scenes (the active one and the persistent one).
template <class T>
size_t CountActive(engine::Engine& engine) {
  std::vector<T*> found;
  for (engine::Scene* scene : {&engine.active_scene(), &engine.persistent_scene()})
    for (auto& root : scene->roots()) root->template GetComponentsInChildren<T>(found);
  return found.size();
}

}  // namespace singleton_detail

template <class T>
class MonoSingleton : public engine::Behaviour {
 public:
  static T* Instance() {
    std::lock_guard<std::recursive_mutex> guard(objLock);
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return instance.get();
    if (!instance) instance = engine->FindComponent<T>();
    // Several placed in the scenes: keep what is registered, create nothing.
    if (singleton_detail::CountActive<T>(*engine) > 1) return instance.get();
    if (!instance) {
      engine::SceneObject* object =
          engine->active_scene().CreateRoot("[Singleton] " + std::string(T::kTypeName));
      instance = object->AddComponent<T>();
      object->DontDestroyOnLoad();
    }
    return instance.get();
  }

 protected:
  inline static engine::Ref<T> instance;
  inline static std::recursive_mutex objLock;  // recursive: a T may read Instance while it is created
};

template <class T>
class GenericSingletonClass : public engine::Behaviour {
 public:
  static T* Instance() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return instance.get();
    if (!instance) instance = engine->FindComponent<T>();
    if (!instance) {
      engine::SceneObject* object = engine->active_scene().CreateRoot(std::string(T::kTypeName));
      T* created = object->AddComponent<T>();
      if (!instance) instance = created;  // its creation hook registers it; this covers a hook not run yet
    }
    return instance.get();
  }

  // Derived types that add their own OnCreate call this first. A later copy is destroyed
  // before anything is made persistent, so a copy placed under another object never drags
  // that object's root into the persistent scene.
  void OnCreate() override {
    T* self = static_cast<T*>(this);
    if (instance && instance.get() != self) {
      if (engine::Engine* engine = engine::Engine::Current()) engine->Destroy(scene_object());
      return;
    }
    scene_object()->DontDestroyOnLoad();
    instance = self;
  }

 protected:
  inline static engine::Ref<T> instance;
};
