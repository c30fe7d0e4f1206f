// Behaviours: components with game logic. Beyond the component lifecycle they get a
// per-frame and a late per-frame call, a call per fixed step of game time, trigger enter/leave with the other
// collider, application focus changes and an immediate-mode GUI pass; they own stepped tasks and delayed
// calls. Disabling or destroying a behaviour stops its tasks; destroying it also drops its delayed calls.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/task.h"

namespace engine {

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  virtual void Update() {}
  virtual void LateUpdate() {}
  // Once per fixed step of game time (Time::fixed_delta_time) that fell due this frame, right
  // before the frame's Update calls: none, one or several a frame, so rules written per step
  // play the same at any frame rate. Paused time (time scale 0) runs no steps.
  virtual void FixedUpdate() {}
  // `other` is the other body's collider component.
  virtual void OnTriggerEnter(Component& other) { (void)other; }
  virtual void OnTriggerExit(Component& other) { (void)other; }
  virtual void OnFocusChanged(bool has_focus) { (void)has_focus; }
  virtual void OnGui() {}

  // Runs the task's first portion now; later portions in the frame's task phase.
  TaskHandle StartTask(Task task);
  void StopTask(TaskHandle handle);
  void StopAllTasks();

  // Calls the registered operation `op` of this behaviour after `delay` game seconds
  // (delay 0: in this frame's delayed-call phase).
  void Invoke(std::string_view op, float delay);
  // Then every `period` game seconds.
  void InvokeRepeating(std::string_view op, float delay, float period);
  void CancelInvoke();
  void CancelInvoke(std::string_view op);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view op) const;
};

}  // namespace engine
