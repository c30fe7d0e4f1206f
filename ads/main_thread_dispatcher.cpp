/*
 * Keeps one scene object registered as the dispatcher and forwards queued work straight to the
 * engine's own queue, so Enqueue never consults that object.
 */
#include "ads/main_thread_dispatcher.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/dispatcher.h"

namespace {
engine::Ref<MainThreadDispatcher> g_dispatcher;  // main thread only
}

void MainThreadDispatcher::Enqueue(std::function<void()> work) {
  if (work) engine::platform::Dispatcher().Enqueue(std::move(work));
}

bool MainThreadDispatcher::Exists() { return static_cast<bool>(g_dispatcher); }

void MainThreadDispatcher::EnsureExists() {
  if (Exists()) return;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  std::string error;
  engine::SceneObject* object = engine->Instantiate("MainThreadDispatcher", nullptr, &error);
  if (!object || !object->GetComponent<MainThreadDispatcher>()) {
    // An instance lacking the component is destroyed first, so that no stray object remains beside
    // the bare replacement.
    if (object) engine->Destroy(object);
    engine::LogWarning("MainThreadDispatcher template unavailable (" + error +
                       "); a plain dispatcher object is made");
    object = engine->active_scene().CreateRoot("MainThreadDispatcher");
    object->AddComponent<MainThreadDispatcher>();
  }
  object->DontDestroyOnLoad();
}

void MainThreadDispatcher::OnCreate() {
  // The first instance registers and later ones leave it in place; OnDestroy likewise clears the
  // reference only for the registered one.
  if (!g_dispatcher) g_dispatcher = this;
}

void MainThreadDispatcher::OnDestroy() {
  if (g_dispatcher.get() == this) g_dispatcher.reset();
}
