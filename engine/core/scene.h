// A scene: the root objects of one loaded level file. The engine keeps one active scene
// plus the persistent scene for objects kept across loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name, int build_index = -1)
      : name_(std::move(name)), build_index_(build_index) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int build_index() const { return build_index_; }
  // A live scene runs lifecycles; objects added to a scene that is not live (being loaded)
  // wait until SetLive(true).
  bool live() const { return live_; }
  void SetLive(bool live);

  SceneObject* AddRoot(std::unique_ptr<SceneObject> object);
  SceneObject* CreateRoot(std::string name);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  // "/A/B" or "A/B" from the roots; inactive objects included.
  SceneObject* Find(std::string_view path) const;
  // First object with this tag that is active in the hierarchy (or any, when include_inactive).
  SceneObject* FindWithTag(std::string_view tag, bool include_inactive = false) const;
  SceneObject* FindByName(std::string_view name) const;
  template <class T>
  T* FindComponent(bool include_inactive = false) const {
    for (auto& r : roots_)
      if (T* t = r->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
  }

  // Destroys every object now (lifecycle end callbacks run).
  void Clear();

 private:
  friend class SceneObject;
  friend class Engine;
  std::unique_ptr<SceneObject> TakeRoot(SceneObject* object);

  std::string name_;
  int build_index_;
  bool live_ = false;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
