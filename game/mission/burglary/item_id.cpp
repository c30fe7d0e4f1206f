/*
 * Switches an item's outline and its CanSteal flag together, so the two agree after either call.
 */
#include "game/mission/burglary/item_id.h"

#include "engine/core/scene_object.h"
#include "engine/fx/highlight_outline.h"

void ItemID::SetOutlines(bool on) {
  engine::SceneObject* o = scene_object();
  if (!o) return;
  if (auto* outline = o->GetComponent<engine::fx::HighlightOutline>()) outline->SetEnabled(on);
  // Outlines on later children or deeper down are left as they were.
  if (!o->children().empty())
    if (auto* outline = o->children().front()->GetComponent<engine::fx::HighlightOutline>())
      outline->SetEnabled(on);
}

void ItemID::SetToSteal() {
  SetOutlines(true);
  CanSteal = true;
}

void ItemID::SetToNormal() {
  SetOutlines(false);
  CanSteal = false;
}
