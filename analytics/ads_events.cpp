/*
 * Fires the start slot, then runs up to two independent timers, one ending in a slot and one in
 * deactivating the object, while the trigger callbacks pass on only bodies whose tag matches. With
 * TimeToDisable 2 and DelayEventTime 5, deactivation comes first and EventAfterTime never fires.
 */
#include "analytics/ads_events.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/scene_file/field_reader.h"
#include "engine/scene_file/reflect.h"

namespace {
// A delay from scene data: negative or not a number waits nothing; infinity waits forever.
float Delay(float seconds) { return std::isnan(seconds) || seconds < 0 ? 0.0f : seconds; }
}  // namespace

void AdsEvents::Start() {
  OnStartEvent.Invoke();
  StartTask(EventAfterDelay());
  // Read once, after OnStartEvent has been invoked, so a handler can still change it; later
  // changes neither start nor stop the timer.
  if (DisableOrNot) StartTask(DisableAfterDelay());
}

engine::Task AdsEvents::EventAfterDelay() {
  co_await engine::WaitForSeconds{Delay(DelayEventTime)};
  EventAfterTime.Invoke();
}

engine::Task AdsEvents::DisableAfterDelay() {
  co_await engine::WaitForSeconds{Delay(TimeToDisable)};
  if (engine::SceneObject* object = scene_object()) object->SetActive(false);
}

bool AdsEvents::Tagged(engine::Component& other) const {
  const engine::SceneObject* body = other.scene_object();
  return body && body->tag == TriggerTagToDetect;
}

void AdsEvents::OnTriggerEnter(engine::Component& other) {
  if (Tagged(other)) OnTriggerEnterEvent.Invoke();
}

void AdsEvents::OnTriggerExit(engine::Component& other) {
  if (Tagged(other)) OntriggerExitEvent.Invoke();
}

void RegisterAdsEventsType() {
  engine::scene_file::RegisterComponent<AdsEvents>().Op("AnimationEndEvent", &AdsEvents::AnimationEndEvent);
}
