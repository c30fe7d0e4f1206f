/*
 * Forwards a behaviour's task and delayed-call requests to the current engine, which holds the
 * schedulers; the behaviour passes itself as the owner. With no current engine, requests do
 * nothing and queries return false. Operations are checked against the type registry when
 * scheduled, so a wrong name is logged at the call and not later.
 */
#include "engine/core/behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

Behaviour::~Behaviour() = default;

TaskHandle Behaviour::StartTask(Task task) {
  Engine* e = Engine::Current();
  if (!e) return {};
  // Refused starts return an empty handle, just as when there is no engine.
  if (!IsActiveAndEnabled()) {
    LogWarning(std::string("A stepped task cannot start on the inactive ") + std::string(TypeName()));
    return {};
  }
  return e->tasks().Start(this, std::move(task));
}

void Behaviour::StopTask(TaskHandle handle) {
  if (Engine* e = Engine::Current()) e->tasks().Stop(handle);
}

void Behaviour::StopAllTasks() {
  if (Engine* e = Engine::Current()) e->tasks().StopAll(this);
}

// The negative period marks a call that does not repeat.
void Behaviour::Invoke(std::string_view op, float delay) { InvokeRepeating(op, delay, -1.0f); }

void Behaviour::InvokeRepeating(std::string_view op, float delay, float period) {
  Engine* e = Engine::Current();
  if (!e) return;
  const TypeInfo* t = Registry::Get().Find(TypeName());
  if (!t || !t->FindOperation(op)) {
    LogError(std::string(TypeName()) + " cannot schedule " + std::string(op) + ": no such operation");
    return;
  }
  // A negative delay counts as 0.
  e->delayed_calls().Schedule(this, op, delay < 0 ? 0 : delay, period);
}

void Behaviour::CancelInvoke() {
  if (Engine* e = Engine::Current()) e->delayed_calls().Cancel(this);
}

void Behaviour::CancelInvoke(std::string_view op) {
  if (Engine* e = Engine::Current()) e->delayed_calls().Cancel(this, op);
}

bool Behaviour::IsInvoking() const {
  Engine* e = Engine::Current();
  return e && e->delayed_calls().IsPending(this);
}

bool Behaviour::IsInvoking(std::string_view op) const {
  Engine* e = Engine::Current();
  return e && e->delayed_calls().IsPending(this, op);
}

}  // namespace engine
