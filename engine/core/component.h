// Components hang on scene objects. Every component sees creation, enable, start,
// disable and destroy; behaviours (behaviour.h) add per-frame work, stepped tasks,
// delayed calls, trigger and focus callbacks.
//
// Lifecycle, driven by the owner's active-in-hierarchy state and the enabled flag:
//   OnCreate  once, when the owner is first active in the hierarchy (at once for an
//             object that is active when it joins a live scene)
//   OnEnable  every time it becomes active-and-enabled
//   Start     once, in the start phase of the first frame in which it is active-and-enabled
//   OnDisable every time it stops being active-and-enabled (also before destruction)
//   OnDestroy once, when destroyed, if it was created
#pragma once

#include <string_view>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
class Engine;

class Component : public Object {
 public:
  ~Component() override;

  virtual std::string_view TypeName() const = 0;

  SceneObject* scene_object() const { return owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Owner active in the hierarchy and this component enabled, and OnEnable has run.
  bool IsActiveAndEnabled() const { return live_; }
  bool created() const { return created_; }
  bool started() const { return started_; }

  // Lifecycle callbacks (see the top of this file); the engine calls them.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Engine;
  void Activate();
  void Deactivate();
  void Teardown();

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  int update_slot_ = -1;  // place in the engine's per-frame list (behaviours)
};

}  // namespace engine

// Declares a component's registered type name. Put it first in the class body.
#define SW_COMPONENT(Type)                                               \
 public:                                                                 \
  static constexpr std::string_view kTypeName = #Type;                   \
  std::string_view TypeName() const override { return kTypeName; }       \
                                                                         \
 public:
