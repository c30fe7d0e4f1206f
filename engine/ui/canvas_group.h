// A canvas group fades, locks or hides from the pointer everything on its object and
// below it at once: alphas multiply down the tree, a non-interactable group makes the
// selectables inside unusable, and a non-blocking group makes its elements invisible to
// hit tests. A group that ignores parent groups starts the chain afresh.
#pragma once

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class CanvasGroup : public Component {
  SW_COMPONENT(CanvasGroup)

  float alpha = 1;
  bool interactable = true;
  bool blocks_raycasts = true;
  bool ignore_parent_groups = false;

  void SetAlpha(float a) { alpha = a; }
  void SetInteractable(bool on) { interactable = on; }
  void SetBlocksRaycasts(bool on) { blocks_raycasts = on; }
  void SetIgnoreParentGroups(bool on) { ignore_parent_groups = on; }

  template <class V>
  void Fields(V& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocks_raycasts);
    v("ignoreParentGroups", ignore_parent_groups);
  }
};

// What the active-and-enabled groups on an object and above it add up to.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocks_raycasts = true;

  // The state below `group`, given the state above it.
  GroupState Under(const CanvasGroup& group) const;
};

GroupState EffectiveGroupState(const SceneObject& object);

}  // namespace engine::ui
