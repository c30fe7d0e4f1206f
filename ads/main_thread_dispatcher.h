// The scene object that stands for the main-thread dispatcher: work queued here from any
// thread runs at the start of the next frame on the main thread (the program drains the
// engine's dispatcher in the frame's first phase). The ad layer makes sure one exists
// (template "MainThreadDispatcher") before it starts work whose answers come from elsewhere.
#pragma once

#include <functional>

#include "engine/core/behaviour.h"

class MainThreadDispatcher : public engine::Behaviour {
  SW_COMPONENT(MainThreadDispatcher)

  // Safe from any thread.
  static void Enqueue(std::function<void()> work);
  static bool Exists();
  // Instantiates the template when no dispatcher object exists (kept across scene loads).
  static void EnsureExists();

  void OnCreate() override;
  void OnDestroy() override;

  template <class V>
  void Fields(V&) {}
};
