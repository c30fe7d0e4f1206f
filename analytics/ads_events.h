// A general-purpose lifecycle event component: designers fill its event slots in scene data
// and it fires them at the moments of its object's life (creation, enable, start, disable,
// destruction), when a body with the chosen tag enters or leaves its trigger volume, at the
// end of a bound animation and a delay after start; it can also deactivate its own object a
// fixed time after start. The two delays run in game time (they stand still at time scale 0)
// and are cancelled when the object is deactivated first; they start once, at the first start.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/event_slot.h"

class AdsEvents : public engine::Behaviour {
  SW_COMPONENT(AdsEvents)

  bool DisableOrNot = false;
  float TimeToDisable = 5;
  float DelayEventTime = 5;
  std::string TriggerTagToDetect = "Player";
  engine::EventSlot AwakeEvent, OnStartEvent, OnEnableEvent, OnDisableEvent, OnDestroyEvent,
      OnTriggerEnterEvent, EventAfterTime, OntriggerExitEvent, onAnimationEndEvent;

  template <class V>
  void Fields(V& v) {
    v("DisableOrNot", DisableOrNot);
    v("TimeToDisable", TimeToDisable);
    v("DelayEventTime", DelayEventTime);
    v("TriggerTagToDetect", TriggerTagToDetect);
    v("AwakeEvent", AwakeEvent);
    v("OnStartEvent", OnStartEvent);
    v("OnEnableEvent", OnEnableEvent);
    v("OnDisableEvent", OnDisableEvent);
    v("OnDestroyEvent", OnDestroyEvent);
    v("OnTriggerEnterEvent", OnTriggerEnterEvent);
    v("EventAfterTime", EventAfterTime);
    v("OntriggerExitEvent", OntriggerExitEvent);
    v("onAnimationEndEvent", onAnimationEndEvent);
  }

  void OnCreate() override { AwakeEvent.Invoke(); }
  void OnEnable() override { OnEnableEvent.Invoke(); }
  void Start() override;
  void OnDisable() override { OnDisableEvent.Invoke(); }
  void OnDestroy() override { OnDestroyEvent.Invoke(); }
  void OnTriggerEnter(engine::Component& other) override;
  void OnTriggerExit(engine::Component& other) override;
  // Bound to an animation's end.
  void AnimationEndEvent() { onAnimationEndEvent.Invoke(); }

 private:
  bool Tagged(engine::Component& other) const;
  engine::Task EventAfterDelay();
  engine::Task DisableAfterDelay();
};

void RegisterAdsEventsType();
