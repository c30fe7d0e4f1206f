/*
 * Picks one of three designer texts for the closed gate under the player's aim and shows or hides
 * the box to match.
 */
#include "game/mission/hud/gate_hint.h"

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "game/mission/burglary/gate_script.h"
#include "game/mission/burglary/ray_cast_detector.h"

const std::string* GateHint::TextFor(const GateScript& gate) const {
  if (gate._IsOpen) return nullptr;
  // The crowbar flag is tested first, so a gate with both flags set reads as chained.
  if (gate._CrowBarOpen) return &chainedText;
  if (gate._LockPickOpen) return &lockedText;
  return &shutText;
}

void GateHint::Update() {
  // Runs every frame: it points at the wording held in the fields, copying nothing.
  const std::string* text = nullptr;
  RayCastDetector* aim = RayCastDetector::Instance.get();
  engine::SceneObject* aimed = aim && aim->scene_object()->active_in_hierarchy() ? aim->aimed() : nullptr;
  // The tag is on the object hit, but the script is looked up on its parent.
  if (aimed && aimed->tag == "Gate" && aimed->parent())
    if (const GateScript* gate = aimed->parent()->GetComponent<GateScript>()) text = TextFor(*gate);
  const bool shown = text && !text->empty();
  if (engine::ui::TextLabel* l = label.get(); l && shown && l->text != *text) l->SetText(*text);
  if (engine::SceneObject* b = box.get(); b && b->active_self() != shown) b->SetActive(shown);
}
