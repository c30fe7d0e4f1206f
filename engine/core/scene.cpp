/*
 * Keeps a scene's root objects and passes its live flag down to them. Adding a root or flipping
 * the flag ends in RefreshActivation, which switches the subtree to match. Lookups try the roots
 * in stored order and descend from each one. Clearing runs the teardown of the objects first and
 * only then frees them.
 */
#include "engine/core/scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() { Clear(); }

void Scene::SetLive(bool live) {
  if (live_ == live) return;
  live_ = live;
  // A snapshot: a root created may move itself to the persistent scene (or add roots) at once.
  std::vector<Ref<SceneObject>> roots;
  roots.reserve(roots_.size());
  for (const auto& r : roots_) roots.emplace_back(r.get());
  for (const Ref<SceneObject>& r : roots)
    if (SceneObject* o = r.get()) o->RefreshActivation();
}

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> object) {
  if (!object) return nullptr;
  SceneObject* raw = object.get();
  raw->parent_ = nullptr;
  // Must come before RefreshActivation: a root has no parent, so whether it becomes active is read
  // from its scene.
  raw->SetSceneRecursive(this);
  roots_.push_back(std::move(object));
  raw->RefreshActivation();
  return raw;
}

SceneObject* Scene::CreateRoot(std::string name) {
  return AddRoot(std::make_unique<SceneObject>(std::move(name)));
}

std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == object; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

SceneObject* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name != first) continue;
    if (slash == std::string_view::npos) return r.get();
    // A miss moves on to the next root, so two roots named "A" are both tried for "A/B".
    if (SceneObject* f = r->FindChild(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

namespace {
SceneObject* FindTag(SceneObject* o, std::string_view tag, bool include_inactive) {
  // Cuts off the whole subtree, as nothing below an inactive object can be active.
  if (!include_inactive && !o->active_in_hierarchy()) return nullptr;
  if (o->tag == tag && !o->destroy_queued()) return o;
  for (auto& c : o->children())
    if (SceneObject* f = FindTag(c.get(), tag, include_inactive)) return f;
  return nullptr;
}
}  // namespace

SceneObject* Scene::FindWithTag(std::string_view tag, bool include_inactive) const {
  for (auto& r : roots_)
    if (SceneObject* f = FindTag(r.get(), tag, include_inactive)) return f;
  return nullptr;
}

SceneObject* Scene::FindByName(std::string_view name) const {
  for (auto& r : roots_)
    if (SceneObject* f = r->FindInSubtree(name)) return f;
  return nullptr;
}

void Scene::Clear() {
  // Last root first; the size is read again because teardown callbacks may remove roots.
  for (size_t i = roots_.size(); i-- > 0;)
    if (i < roots_.size()) roots_[i]->TeardownRecursive();
  roots_.clear();
}

}  // namespace engine
