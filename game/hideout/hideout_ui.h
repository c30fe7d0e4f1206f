// Small helpers the hideout screens share: showing objects through possibly empty
// references, the label on a numbered child, and binding a button's one code action.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace hideout {

inline void SetActive(engine::SceneObject* o, bool active) {
  if (o) o->SetActive(active);
}
template <class T>
void SetActive(const engine::Ref<T>& r, bool active) {
  if (T* p = r.get()) {
    if constexpr (std::is_same_v<T, engine::SceneObject>)
      p->SetActive(active);
    else
      p->scene_object()->SetActive(active);
  }
}

// The child at `index` of `parent`, or null.
inline engine::SceneObject* Child(engine::SceneObject* parent, int index) {
  if (!parent || index < 0 || index >= static_cast<int>(parent->children().size())) return nullptr;
  return parent->children()[index].get();
}

// The text label on the child at `index` of `parent` (or deeper under it), or null.
inline engine::ui::TextLabel* ChildLabel(engine::SceneObject* parent, int index) {
  engine::SceneObject* c = Child(parent, index);
  return c ? c->GetComponentInChildren<engine::ui::TextLabel>(true) : nullptr;
}

inline void SetText(engine::ui::TextLabel* label, const std::string& text) {
  if (label) label->SetText(text);
}

// Replaces whatever code bound to the button before with `action` (scene bindings stay),
// so a button carries exactly one action however often its screen is refreshed.
inline void BindOnly(engine::ui::Button* button, std::function<void()> action) {
  if (!button) return;
  button->on_click.RemoveAllListeners();
  button->on_click.AddListener(std::move(action));
}

}  // namespace hideout
