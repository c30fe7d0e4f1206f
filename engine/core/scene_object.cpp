/*
 * Keeps the tree of owned objects and drives component activation from it. An object's effective
 * state is its own flag combined with its parent's effective state, or with the scene's live flag
 * for a root. RefreshActivation recomputes that state and passes a change down the tree. AddChild,
 * SetParent and Detach relink parent, scene and owning list first and refresh last, so callbacks
 * see the finished tree.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

SceneObject::SceneObject(std::string object_name) : name(std::move(object_name)) {}

SceneObject::~SceneObject() {
  // Children and components go with their owner; this only runs after teardown or for
  // trees that never joined a live scene.
  children_.clear();
  // Cleared explicitly after the children: reverse declaration order alone would destroy
  // components_ first.
  components_.clear();
}

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  RefreshActivation();
}

bool SceneObject::ParentLive() const {
  if (parent_) return parent_->hier_active_;
  return scene_ && scene_->live();
}

void SceneObject::RefreshActivation() {
  const bool now = active_self_ && ParentLive();
  // Children take only this state from above, so when it is unchanged the whole subtree can be
  // skipped.
  if (now == hier_active_) return;
  hier_active_ = now;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (hier_active_ != now) return;  // a callback switched us again; that call finished the job
    Component* c = components_[i].get();
    if (!c->alive()) continue;
    if (now)
      c->Activate();
    else
      c->Deactivate();
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    if (hier_active_ != now) return;
    children_[i]->RefreshActivation();
  }
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  if (!child) return nullptr;
  SceneObject* raw = child.get();
  raw->parent_ = this;
  raw->transform.Moved();
  raw->SetSceneRecursive(scene_);
  children_.push_back(std::move(child));
  raw->RefreshActivation();
  return raw;
}

SceneObject* SceneObject::CreateChild(std::string child_name) {
  return AddChild(std::make_unique<SceneObject>(std::move(child_name)));
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  raw->owner_ = this;
  components_.push_back(std::move(component));
  if (hier_active_) raw->Activate();
  return raw;
}

// The exact name is tried first, which also matches types absent from the registry. The registry
// lookup then lets a component answer to the name of a base type.
Component* SceneObject::GetComponent(std::string_view type_name) const {
  for (auto& c : components_) {
    if (!c->alive()) continue;
    if (c->TypeName() == type_name) return c.get();
    const TypeInfo* t = Registry::Get().Find(c->TypeName());
    if (t && t->IsA(type_name)) return c.get();
  }
  return nullptr;
}

// Gives null when neither a parent nor a scene holds the object. With both links cleared
// ParentLive is false, so the refresh deactivates an active subtree while `self` keeps it alive
// through the callbacks.
std::unique_ptr<SceneObject> SceneObject::Detach() {
  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& v = parent_->children_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == this; });
    if (it != v.end()) {
      self = std::move(*it);
      v.erase(it);
    }
  } else if (scene_) {
    self = scene_->TakeRoot(this);
  }
  parent_ = nullptr;
  transform.Moved();
  SetSceneRecursive(nullptr);
  RefreshActivation();
  return self;
}

void SceneObject::SetParent(SceneObject* new_parent, bool keep_world) {
  if (new_parent == parent_ && (new_parent || scene_)) return;
  for (SceneObject* p = new_parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before relinking, because these values are computed through the current parent.
  const Vec3 world_pos = transform.position();
  const Quat world_rot = transform.rotation();
  const Vec3 world_scale = transform.lossy_scale();
  Scene* scene = scene_;
  // Move ownership without running deactivation in between.
  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& v = parent_->children_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == this; });
    self = std::move(*it);
    v.erase(it);
  } else if (scene_) {
    self = scene_->TakeRoot(this);
  }
  if (!self) return;
  if (new_parent) {
    parent_ = new_parent;
    SetSceneRecursive(new_parent->scene_);
    new_parent->children_.push_back(std::move(self));
  } else {
    parent_ = nullptr;
    scene->roots_.push_back(std::move(self));
  }
  if (keep_world) {
    transform.SetPosition(world_pos);
    transform.SetRotation(world_rot);
    // Divides per axis by the new parent's scale: a world scale of 6 under a parent at 2 becomes
    // 3. An axis where the parent is 0 gets 0 instead of a division by zero.
    Vec3 ps = parent_ ? parent_->transform.lossy_scale() : Vec3{1, 1, 1};
    transform.SetLocalScale({ps.x != 0 ? world_scale.x / ps.x : 0, ps.y != 0 ? world_scale.y / ps.y : 0,
                             ps.z != 0 ? world_scale.z / ps.z : 0});
  }
  transform.Moved();
  // hier_active_ still holds the state from the old place, so moving between two active parents
  // runs no callbacks.
  RefreshActivation();
}

// Empty and "." parts are skipped, so "B//C" equals "B/C" and an empty path returns this object.
// ".." steps to the parent and gives null above a root. Among siblings with equal names the first
// wins.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const SceneObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindInSubtree(std::string_view object_name) {
  if (name == object_name) return this;
  for (auto& c : children_)
    if (SceneObject* f = c->FindInSubtree(object_name)) return f;
  return nullptr;
}

std::string SceneObject::Path() const {
  std::string p = parent_ ? parent_->Path() : std::string();
  return p + "/" + name;
}

int SceneObject::SiblingIndex() const {
  const auto* v = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!v) return 0;
  for (size_t i = 0; i < v->size(); ++i)
    if ((*v)[i].get() == this) return static_cast<int>(i);
  return 0;
}

// `index` is the final position: moving A to 2 in [A, B, C, D] leaves [B, C, D], then gives [B, C,
// A, D]. Clamping is what lets SetAsLastSibling pass a huge index.
void SceneObject::SetSiblingIndex(int index) {
  auto* v = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!v) return;
  int cur = SiblingIndex();
  int last = static_cast<int>(v->size()) - 1;
  index = std::clamp(index, 0, last);
  if (index == cur) return;
  auto self = std::move((*v)[cur]);
  v->erase(v->begin() + cur);
  v->insert(v->begin() + index, std::move(self));
}

// Climbs to the topmost ancestor first, so a call on a nested object moves its whole tree.
void SceneObject::DontDestroyOnLoad() {
  SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  Engine* engine = Engine::Current();
  if (!engine || !root->scene_ || root->scene_ == &engine->persistent_scene()) return;
  auto owned = root->scene_->TakeRoot(root);
  if (!owned) return;
  // Straight into the persistent scene (live too), so no lifecycle calls happen.
  root->SetSceneRecursive(&engine->persistent_scene());
  engine->persistent_scene().roots_.push_back(std::move(owned));
}

// Descendants end before their ancestors, and both lists run from last to first. `i-- > 0`
// compares before decrementing, so three entries visit 2, 1, 0 and the loop stops without using a
// wrapped index.
void SceneObject::TeardownRecursive() {
  for (size_t i = children_.size(); i-- > 0;) children_[i]->TeardownRecursive();
  for (size_t i = components_.size(); i-- > 0;)
    if (components_[i]->alive()) components_[i]->Teardown();
  hier_active_ = false;
  MarkDead();
}

}  // namespace engine
