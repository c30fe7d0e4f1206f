// Scene objects: a named node in a scene's tree with a tag, a layer (for ray-cast
// masks), an active flag, a transform and components. The parent owns its children and
// components; everything else holds `Ref`s. Structural changes made while the engine
// walks the tree are safe: lifecycle walks go by index and re-read sizes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";

 private:
  int layer_ = 0;
  SceneObject* parent_ = nullptr;  // beside the transform, which reads it on every world query

 public:
  Transform transform{this};
  // 0..31, read as a field and written with SetLayer, which lists the object's transform as
  // moved so the physics sync sees the change (a body's layer is part of its placement there).
  const int& layer = layer_;
  void SetLayer(int new_layer) {
    layer_ = new_layer;
    transform.Moved();
  }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return hier_active_; }
  void SetActive(bool active);

  SceneObject* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  // Takes ownership; the child's components are created/enabled now if it becomes live.
  SceneObject* AddChild(std::unique_ptr<SceneObject> child);
  SceneObject* CreateChild(std::string child_name);
  // Moves this object under `new_parent` (null: a root of its scene), keeping its world
  // position and rotation when `keep_world`.
  void SetParent(SceneObject* new_parent, bool keep_world = true);
  // Removes this object from its parent or scene and hands ownership to the caller.
  // The subtree is deactivated (OnDisable) but not destroyed.
  std::unique_ptr<SceneObject> Detach();

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
    return nullptr;
  }
  Component* GetComponent(std::string_view type_name) const;
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !hier_active_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool include_inactive = false) const {
    if (!include_inactive && !hier_active_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, include_inactive);
  }

  // Descendant by relative path "A/B/C" (inactive ones included); null when missing.
  SceneObject* FindChild(std::string_view path) const;
  // First object in this subtree (this one included), depth first, whose name matches.
  SceneObject* FindInSubtree(std::string_view object_name);
  // "/Root/A/B"
  std::string Path() const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  // Keeps this root object across scene loads.
  void DontDestroyOnLoad();
  bool destroy_queued() const { return destroy_queued_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  void AttachTo(Scene* scene, SceneObject* parent);
  void SetSceneRecursive(Scene* scene);
  void RefreshActivation();
  bool ParentLive() const;
  void TeardownRecursive();

  Scene* scene_ = nullptr;
  bool active_self_ = true;
  bool hier_active_ = false;
  bool destroy_queued_ = false;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
