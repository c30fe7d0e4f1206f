/*
 * Turns physics enter and leave callbacks into designer events. Both callbacks first filter the
 * body by tag through Matches, then use one shared latch so that the two events are invoked
 * alternately.
 */
#include "game/mission/triggers/event_triggerer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

bool EventTriggerer::Matches(engine::Component& other) const {
  engine::SceneObject* o = other.scene_object();
  if (!o) return false;
  // A body's collider may sit on an untagged child, so this option compares the tag of its topmost
  // parent instead.
  if (CompareRootTag) {
    while (o->parent()) o = o->parent();
  }
  return o->tag == TagToCompare;
}

void EventTriggerer::OnTriggerEnter(engine::Component& other) {
  if (!Matches(other)) return;
  const std::string& me = scene_object()->name;
  const std::string& body = other.scene_object()->name;
  engine::Log(me + "-----Collider  trigger Enter -----" + body);
  engine::Log("-----Collider  trigger Enter If -----" + body);
  // Another matching collider entering while the latch is set is logged but invokes nothing.
  if (!avoidMultipleCalls) {
    onTriggerEnter.Invoke();
    avoidMultipleCalls = true;
  }
}

void EventTriggerer::OnTriggerExit(engine::Component& other) {
  if (!Matches(other)) return;
  const std::string& me = scene_object()->name;
  const std::string& body = other.scene_object()->name;
  engine::Log(me + "-----Collider  trigger exit -----" + body);
  engine::Log("-----Collider  trigger exit If-----" + body);
  if (avoidMultipleCalls) {
    onTriggerExit.Invoke();
    avoidMultipleCalls = false;
  }
}
