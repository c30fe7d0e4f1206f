// The engine: one per process (tests make one per test). Owns the scenes, time, the
// stepped-task scheduler, delayed calls and the modules (physics, input, tweens, UI,
// audio, renderer) that hook into the frame.
//
// Frame order (keep it):
//   1 Dispatch    main-thread dispatcher queue
//   2 Input       input events, pointer hit testing
//   3 Physics     fixed physics steps and trigger events
//   4 Start       Start for behaviours that became active-and-enabled
//   5 Update      the fixed steps due (FixedUpdate calls), then per-frame behaviour calls
//   6 Tasks       resumed stepped tasks, then due delayed calls
//   7 Tweens      tween engine
//   8 LateUpdate  late per-frame behaviour calls
//   9 Cleanup     deferred destruction, then a requested scene load
//  10 Render      3D scene, UI, GUI pass, present
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"
#include "engine/core/time.h"

namespace engine {

enum class Phase {
  Dispatch,
  Input,
  Physics,
  Start,
  Update,
  Tasks,
  Tweens,
  LateUpdate,
  Cleanup,
  Render,
  Count
};

// Base of engine modules created on demand with Engine::Module<T>(); T(Engine&) builds it.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
};

// Builds a scene's objects into `scene` (not yet live); false with `error` on failure.
using SceneLoader = std::function<bool(const std::string& name, Scene& scene, std::string* error)>;
// Builds a template's object tree (detached); null with `error` on failure.
using TemplateLoader =
    std::function<std::unique_ptr<SceneObject>(const std::string& name, std::string* error)>;

class Engine {
 public:
  // The most fixed steps one frame runs (a third of a second at 60 steps a second).
  static constexpr int kMaxFixedSteps = 20;

  // Without a clock the engine uses a ManualClock that advances with every frame step.
  explicit Engine(std::unique_ptr<Clock> clock = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process; null when none exists.
  static Engine* Current() { return current_; }

  // ---- time
  const Time& time() const { return time_; }
  void SetTimeScale(float scale) { time_.time_scale = scale < 0 ? 0 : scale; }
  Clock& clock() { return *clock_; }
  double RealTime() const { return clock_->RealSeconds(); }

  // ---- frame
  void Step(float unscaled_dt);
  int AddPhaseHook(Phase phase, std::function<void()> hook);
  void RemovePhaseHook(int id);

  // ---- scenes
  Scene& active_scene() { return *active_; }
  Scene& persistent_scene() { return *persistent_; }
  void SetSceneLoader(SceneLoader loader) { scene_loader_ = std::move(loader); }
  void SetTemplateLoader(TemplateLoader loader) { template_loader_ = std::move(loader); }
  void SetBuildScenes(std::vector<std::string> names) { build_scenes_ = std::move(names); }
  const std::vector<std::string>& build_scenes() const { return build_scenes_; }
  // Loads at the end of this frame (Cleanup phase).
  void LoadScene(const std::string& name);
  void LoadScene(int build_index);
  // Loads now; false (old scene kept) when the loader fails.
  bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
  bool scene_load_pending() const { return !pending_scene_.empty(); }
  int AddSceneLoadedListener(std::function<void(Scene&)> listener);
  // A template instance under `parent` (a root of the active scene when null).
  SceneObject* Instantiate(const std::string& template_name, SceneObject* parent = nullptr,
                           std::string* error = nullptr);

  // ---- queries over the active and persistent scenes
  SceneObject* Find(std::string_view path) const;
  SceneObject* FindWithTag(std::string_view tag, bool include_inactive = false) const;
  SceneObject* FindByName(std::string_view name) const;
  template <class T>
  T* FindComponent(bool include_inactive = false) const {
    if (T* t = active_->FindComponent<T>(include_inactive)) return t;
    return persistent_->FindComponent<T>(include_inactive);
  }

  // ---- destruction, deferred to the Cleanup phase
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(SceneObject* object);

  // ---- focus, GUI pass, quit
  void SetFocus(bool has_focus);
  bool has_focus() const { return has_focus_; }
  void RunGuiPass();
  void RequestQuit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  TaskScheduler& tasks() { return tasks_; }
  DelayedCalls& delayed_calls() { return delayed_; }
  int live_behaviour_count() const;

  // ---- modules
  template <class T>
  T& Module() {
    if (auto* m = FindModule<T>()) return *m;
    auto owned = std::make_unique<T>(*this);
    T* raw = owned.get();
    modules_.push_back({ModuleKey<T>(), std::move(owned)});
    return *raw;
  }
  template <class T>
  T* FindModule() const {
    for (auto& [key, m] : modules_)
      if (key == ModuleKey<T>()) return static_cast<T*>(m.get());
    return nullptr;
  }

  // ---- bookkeeping used by components
  void OnComponentCreated(Component* c);
  void OnComponentLive(Component* c);
  void OnComponentTeardown(Component* c);
  // The component stopped being active-and-enabled.
  void OnComponentIdle(Component* c);

 private:
  void RunHooks(Phase phase);
  void RunStarts();
  void RunCleanup();
  void CompactBehaviours();
  // The per-frame lists: behaviours that override the call and can take it now (live, and
  // started for Update and LateUpdate), in creation order; removal leaves a null slot.
  enum HookList { kUpdateList, kLateList, kGuiList, kFixedList, kHookLists };
  // How many fixed steps this frame's game time completes (at most kMaxFixedSteps; a longer
  // frame drops the rest, so one slow frame cannot snowball), and runs them.
  void RunFixedSteps();
  void JoinHookLists(Behaviour* b);
  void JoinHookList(HookList list, Behaviour* b);
  void LeaveHookLists(Behaviour* b);
  void PrepareHookList(HookList list);
  void RunHookList(HookList list);
  bool DoLoadScene(const std::string& name, std::string* error);

  std::unique_ptr<Clock> clock_;
  bool auto_advance_clock_ = false;
  Time time_;
  TaskScheduler tasks_;
  DelayedCalls delayed_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  SceneLoader scene_loader_;
  TemplateLoader template_loader_;
  std::vector<std::string> build_scenes_;
  std::string pending_scene_;
  std::vector<std::pair<int, std::function<void(Scene&)>>> scene_listeners_;

  // Phase hooks, one list per phase. Each hook sits in its own heap cell, so one added or removed
  // while a phase runs leaves the running one in place; a removed hook is dropped from its list
  // once no phase is running.
  struct Hook {
    int id;
    bool removed = false;
    std::function<void()> fn;
  };
  std::vector<std::unique_ptr<Hook>> hooks_[static_cast<int>(Phase::Count)];
  int running_hooks_ = 0;
  bool hooks_removed_ = false;
  int next_hook_id_ = 1;

  std::vector<Behaviour*> behaviours_;
  bool behaviours_dirty_ = false;
  struct FrameEntry {
    Behaviour* behaviour;  // null once it left the list
    FrameCall call;
  };
  struct FrameList {
    std::vector<FrameEntry> items;
    bool holes = false;     // a removal left a null slot
    bool unsorted = false;  // a rejoining behaviour went in behind a younger one
  };
  FrameList hook_lists_[kHookLists];
  uint64_t next_creation_order_ = 1;
  std::vector<Ref<Component>> start_queue_;
  std::vector<Ref<SceneObject>> destroy_objects_;
  std::vector<Ref<Component>> destroy_components_;
  // A module's type by the address of a variable of its own: compared as a pointer (comparing
  // type_index may compare the types' names, and modules are looked up many times a frame).
  template <class T>
  static const void* ModuleKey() {
    static constexpr char key = 0;
    return &key;
  }
  std::vector<std::pair<const void*, std::unique_ptr<EngineModule>>> modules_;
  double fixed_accumulator_ = 0;  // game time not yet taken by a fixed step
  bool has_focus_ = true;
  bool quit_ = false;

  static inline Engine* current_ = nullptr;
  static inline const Time kNoTime{};
  friend const Time& GetTime();
};

// Shorthands for game code, on Engine::Current().
SceneObject* FindWithTag(std::string_view tag);
SceneObject* FindObject(std::string_view path_or_name);
void Destroy(SceneObject* object);
void Destroy(Component* component);
// The current engine's time (all zero without an engine). Inline: behaviours read it every frame.
inline const Time& GetTime() { return Engine::current_ ? Engine::current_->time_ : Engine::kNoTime; }
void SetTimeScale(float scale);

}  // namespace engine
