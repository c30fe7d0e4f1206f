// A trigger volume that runs designer-bound actions when a matching body enters or leaves
// (finish points, alarm zones, residents, the car's boarding zone).
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/event_slot.h"

class EventTriggerer : public engine::Behaviour {
  SW_COMPONENT(EventTriggerer)

  // Latch: true while a matching body is inside, so enter and leave alternate.
  bool avoidMultipleCalls = false;
  engine::EventSlot onEnableEvent;
  engine::EventSlot onParticleCollision;  // never invoked
  engine::EventSlot onTriggerEnter;
  engine::EventSlot onTriggerExit;
  std::string TagToCompare;
  bool CompareRootTag = false;

  void OnEnable() override { onEnableEvent.Invoke(); }
  void OnTriggerEnter(engine::Component& other) override;
  void OnTriggerExit(engine::Component& other) override;

  template <class V>
  void Fields(V& v) {
    v("avoidMultipleCalls", avoidMultipleCalls);
    v("onEnableEvent", onEnableEvent);
    v("onParticleCollision", onParticleCollision);
    v("onTriggerEnter", onTriggerEnter);
    v("onTriggerExit", onTriggerExit);
    v("TagToCompare", TagToCompare);
    v("CompareRootTag", CompareRootTag);
  }

 private:
  bool Matches(engine::Component& other) const;
};
