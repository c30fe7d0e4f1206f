/*
 * Trigger contacts invoke a bound event slot here, and the remaining actions work on their own:
 * they call the ad link, deactivate the owning object or step an image through its pictures. Only
 * Instance and the sprite index carry over between calls.
 */
#include "game/mission/triggers/trigger_components.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "game/state/ad_link.h"

engine::Ref<EventTriggerHandler> EventTriggerHandler::Instance;

void TriggerEventInvoker::OnTriggerEnter(engine::Component& other) {
  engine::SceneObject* body = other.scene_object();
  if (!body) return;
  if (OverRideTrigger && body->tag == TagToOverRide) EventToExecute.Invoke();
  if (body->tag == "Player") EventToExecute.Invoke();
}

void EventTriggerHandler::OnCreate() {
  if (!Instance) Instance = engine::Ref<EventTriggerHandler>(this);
}

void EventTriggerHandler::OnDestroy() {
  // Destroying a later duplicate leaves the registered one in place.
  if (Instance.get() == this) Instance.reset();
}

void EnableDisableEventHandler::ShowBanner(int index) {
  (void)index;
  if (AdLink* link = AdLink::Get()) link->FacadeShowBanner();
}

void EnableDisableEventHandler::HideBanner() {
  if (AdLink* link = AdLink::Get()) link->FacadeHideBanner();
}

void HideObject::Hide() {
  if (engine::SceneObject* o = scene_object()) o->SetActive(false);
}

void SpriteSwap::SwapSprites() {
  if (spriteList.empty()) {
    engine::LogWarning("SpriteSwap on " + scene_object()->name + " has no sprites to show");
    return;
  }
  // Advances before showing: from index 0 with three sprites, calls show entries 1, 2, then 0.
  spriteIndex += 1;
  // An index already outside the list (scene data) starts over as well.
  if (spriteIndex >= static_cast<int>(spriteList.size()) || spriteIndex < 0) spriteIndex = 0;
  if (auto* img = image.get()) img->SetPicture(spriteList[spriteIndex]);
}
