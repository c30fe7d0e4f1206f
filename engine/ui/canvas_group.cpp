// Canvas groups and what they add up to for an object.
#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"

namespace engine::ui {

// Combines canvas groups in two directions: Under folds one group into the state handed down from
// above, while EffectiveGroupState climbs from an object through its parents. Either way alphas
// multiply, flags must all agree, and an ignoring group shuts out what is above it.
GroupState GroupState::Under(const CanvasGroup& group) const {
  if (group.ignore_parent_groups) return {group.alpha, group.interactable, group.blocks_raycasts};
  return {alpha * group.alpha, interactable && group.interactable, blocks_raycasts && group.blocks_raycasts};
}

GroupState EffectiveGroupState(const SceneObject& object) {
  GroupState s;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (const auto& c : o->components()) {
      const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->IsActiveAndEnabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocks_raycasts = s.blocks_raycasts && g->blocks_raycasts;
      stop = stop || g->ignore_parent_groups;
    }
    // Tested only after the object's whole component list, so other groups beside the ignoring one
    // still count.
    if (stop) break;
  }
  return s;
}

}  // namespace engine::ui
