// Small generic behaviours through which designers wire levels and panels: a trigger that
// invokes one event slot, event slots on start / enable / disable, hiding an object, and an
// image that cycles its sprites. None of them knows the game; each invokes what scene data
// bound to it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event_slot.h"

namespace engine::ui {
class Image;
}

// Invokes its slot when the player enters; with OverRideTrigger also for bodies tagged
// TagToOverRide (a player then counts twice when that tag is left at "Player").
class TriggerEventInvoker : public engine::Behaviour {
  SW_COMPONENT(TriggerEventInvoker)

  engine::EventSlot EventToExecute;
  bool OverRideTrigger = false;
  std::string TagToOverRide = "Player";

  void OnTriggerEnter(engine::Component& other) override;

  template <class V>
  void Fields(V& v) {
    v("EventToExecute", EventToExecute);
    v("OverRideTrigger", OverRideTrigger);
    v("TagToOverRide", TagToOverRide);
  }
};

// A marker the first one of which is reachable through Instance; trigger contacts do nothing.
class EventTriggerHandler : public engine::Behaviour {
  SW_COMPONENT(EventTriggerHandler)

  static engine::Ref<EventTriggerHandler> Instance;

  void OnCreate() override;
  void OnDestroy() override;

  template <class V>
  void Fields(V&) {}
};

class CustomEvent : public engine::Behaviour {
  SW_COMPONENT(CustomEvent)

  engine::EventSlot OnStartEvent;
  engine::EventSlot OnEnableEvent;
  engine::EventSlot OnDisableEvent;

  void Start() override { OnStartEvent.Invoke(); }
  void OnEnable() override { OnEnableEvent.Invoke(); }
  void OnDisable() override { OnDisableEvent.Invoke(); }

  template <class V>
  void Fields(V& v) {
    v("OnStartEvent", OnStartEvent);
    v("OnEnableEvent", OnEnableEvent);
    v("OnDisableEvent", OnDisableEvent);
  }
};

class EnableDisableEventHandler : public engine::Behaviour {
  SW_COMPONENT(EnableDisableEventHandler)

  engine::EventSlot onEnableEvent;
  engine::EventSlot onDisableEvent;

  void OnEnable() override { onEnableEvent.Invoke(); }
  void OnDisable() override { onDisableEvent.Invoke(); }
  // Panels bind these; they reach the ad layer's static facade (the index is not used).
  void ShowBanner(int index);
  void HideBanner();

  template <class V>
  void Fields(V& v) {
    v("onEnableEvent", onEnableEvent);
    v("onDisableEvent", onDisableEvent);
  }
};

class HideObject : public engine::Behaviour {
  SW_COMPONENT(HideObject)

  void Hide();

  template <class V>
  void Fields(V&) {}
};

// Each SwapSprites shows the next sprite of the list, wrapping to the first.
class SpriteSwap : public engine::Behaviour {
  SW_COMPONENT(SpriteSwap)

  engine::Ref<engine::ui::Image> image;
  int spriteIndex = 0;
  std::vector<std::string> spriteList;  // picture names

  void SwapSprites();

  template <class V>
  void Fields(V& v) {
    v("image", image);
    v("spriteIndex", spriteIndex);
    v("spriteList", spriteList);
  }
};
