/*
 * Drives the game frame by frame: Step advances the time, then runs phase hooks, starts, fixed
 * steps, updates, tasks and delayed calls in a fixed order, and leaves queued destruction and
 * scene changes to the cleanup near its end. Components report when they are created, go live, go
 * idle or are torn down, and that keeps the start queue, the behaviour list and the per-frame
 * lists current. Leaving a list only blanks an entry, found through the slot number stored in the
 * behaviour, so a pass under way keeps its indexes; the blanks are squeezed out later. The free
 * functions at the end forward to the current engine and do nothing without one.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

// A null clock is replaced by a ManualClock. The cast records whether the clock is a manual one,
// which Step must push forward itself. tasks_ and delayed_ get pointers into time_, so they follow
// the game time without being told.
Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<ManualClock>()),
      auto_advance_clock_(dynamic_cast<ManualClock*>(clock_.get()) != nullptr),
      tasks_(&time_.time, &time_.frame_count, [this] { return clock_->RealSeconds(); }),
      delayed_(&time_.time),
      active_(std::make_unique<Scene>("Untitled")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
  if (current_) LogWarning("A second engine was created; the newest one is the current one");
  current_ = this;
  active_->SetLive(true);
  persistent_->SetLive(true);
}

Engine::~Engine() {
  // The scenes are cleared while the task and delayed-call members still exist, because
  // OnComponentTeardown reaches into both.
  active_->Clear();
  persistent_->Clear();
  tasks_.StopEverything();
  while (!modules_.empty()) modules_.pop_back();
  // A newer engine may have taken over as the current one; its pointer must survive this one's
  // end.
  if (current_ == this) current_ = nullptr;
}

// Returns 0 for a phase out of range. Ids come from one counter shared with the scene listeners.
int Engine::AddPhaseHook(Phase phase, std::function<void()> hook) {
  const int p = static_cast<int>(phase);
  if (p < 0 || p >= static_cast<int>(Phase::Count)) return 0;
  hooks_[p].push_back(std::make_unique<Hook>(Hook{next_hook_id_, false, std::move(hook)}));
  return next_hook_id_++;
}

void Engine::RemovePhaseHook(int id) {
  for (auto& list : hooks_)
    for (auto& h : list)
      if (h->id == id && !h->removed) {
        h->removed = true;
        hooks_removed_ = true;
      }
  // While hooks run, a removed one is only marked: erasing it would destroy the function that may
  // be executing and shift the indexes RunHooks is using.
  if (running_hooks_ == 0 && hooks_removed_) {
    for (auto& list : hooks_) std::erase_if(list, [](const std::unique_ptr<Hook>& h) { return h->removed; });
    hooks_removed_ = false;
  }
}

void Engine::RunHooks(Phase phase) {
  auto& list = hooks_[static_cast<int>(phase)];
  if (list.empty()) return;
  ++running_hooks_;
  // Index loop: a hook may add hooks (they run in this pass too) or remove them.
  for (size_t i = 0; i < list.size(); ++i) {
    // The Hook sits behind a unique_ptr, so this pointer stays good when a hook adds others and
    // the vector reallocates.
    Hook* h = list[i].get();
    if (!h->removed) h->fn();
  }
  // running_hooks_ is a depth, as a hook may start another pass; only the outermost one sweeps.
  if (--running_hooks_ == 0 && hooks_removed_) {
    for (auto& l : hooks_) std::erase_if(l, [](const std::unique_ptr<Hook>& h) { return h->removed; });
    hooks_removed_ = false;
  }
}

// A null behaviour is one that left since the list was last prepared. One that joins during the
// pass is appended and so still gets its call in it.
void Engine::RunHookList(HookList list) {
  PrepareHookList(list);
  // Index loop over a list that may grow (a behaviour enabled by another) or get holes.
  const std::vector<FrameEntry>& items = hook_lists_[list].items;
  for (size_t i = 0; i < items.size(); ++i)
    if (Behaviour* b = items[i].behaviour) items[i].call(b);
}

// Time moves before any phase runs, so all phases of a frame read the same values. With 0.02 s and
// a time scale of 0.5, delta_time is 0.01 while unscaled_delta_time stays 0.02. A negative step
// counts as zero.
void Engine::Step(float unscaled_dt) {
  if (unscaled_dt < 0) unscaled_dt = 0;
  if (auto_advance_clock_) static_cast<ManualClock*>(clock_.get())->Advance(unscaled_dt);
  ++time_.frame_count;
  time_.unscaled_delta_time = unscaled_dt;
  time_.delta_time = unscaled_dt * time_.time_scale;
  time_.unscaled_time += unscaled_dt;
  time_.time += time_.delta_time;

  RunHooks(Phase::Dispatch);
  RunHooks(Phase::Input);
  RunHooks(Phase::Physics);
  RunHooks(Phase::Start);
  // Starts come before the fixed steps and updates, so a behaviour started here gets those calls
  // in the same frame.
  RunStarts();
  RunHooks(Phase::Update);
  RunFixedSteps();
  RunHookList(kUpdateList);
  tasks_.ResumeDue();
  delayed_.RunDue();
  RunHooks(Phase::Tasks);
  RunHooks(Phase::Tweens);
  RunHookList(kLateList);
  RunHooks(Phase::LateUpdate);
  RunCleanup();
  RunHooks(Phase::Cleanup);
  RunHooks(Phase::Render);
}

void Engine::RunFixedSteps() {
  const double step = time_.fixed_delta_time;
  time_.fixed_steps = 0;
  // Written this way round so that a NaN step is refused along with zero and negative ones.
  if (!(step > 0)) return;
  // Time short of a whole step carries over. With a step of 0.02, a frame of 0.05 runs two steps
  // and keeps 0.01; another 0.05 makes 0.06 and runs three.
  fixed_accumulator_ += time_.delta_time;
  // A frame of exactly one step must not miss it through rounding.
  const double tolerance = step * 1e-3;
  while (fixed_accumulator_ >= step - tolerance) {
    if (time_.fixed_steps == kMaxFixedSteps) {
      // At the cap the backlog is dropped, so one very long frame does not burden the next ones
      // with catching up.
      fixed_accumulator_ = 0;
      break;
    }
    // The tolerance can admit slightly less than a full step, and the difference would then be
    // negative.
    fixed_accumulator_ = std::max(0.0, fixed_accumulator_ - step);
    ++time_.fixed_steps;
    ++time_.fixed_step_count;
    RunHookList(kFixedList);
  }
}

void Engine::RunStarts() {
  // Index loop: a Start may create components that start in this same pass.
  for (size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i].get();
    if (!c || c->started_ || !c->live_) continue;
    // Set before the call, since JoinHookLists admits a behaviour to the update, late and fixed
    // lists only once it has started.
    c->started_ = true;
    c->Start();
    // Start may have disabled its own component, which must then stay out of the lists until it is
    // live again.
    if (c->live_)
      if (auto* b = dynamic_cast<Behaviour*>(c)) JoinHookLists(b);
  }
  std::erase_if(start_queue_, [](const Ref<Component>& r) {
    Component* c = r.get();
    if (!c || c->started_) return true;
    if (!c->live_) {
      c->start_queued_ = false;  // queued again when it becomes live
      return true;
    }
    // Still live but not started: it was skipped above while idle, and a later Start in the pass
    // made it live again. Its queued flag kept it from being added twice, so the entry stays for
    // the next frame.
    return false;
  });
}

void Engine::OnComponentCreated(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    b->update_slot_ = static_cast<int>(behaviours_.size());
    b->creation_order_ = next_creation_order_++;
    behaviours_.push_back(b);
  }
}

// A component that has already started rejoins its lists at once and is not queued again.
void Engine::OnComponentLive(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) JoinHookLists(b);
  if (c->started_ || c->start_queued_) return;
  c->start_queued_ = true;
  start_queue_.emplace_back(c);
}

void Engine::OnComponentIdle(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) LeaveHookLists(b);
}

void Engine::JoinHookLists(Behaviour* b) {
  const unsigned hooks = b->FrameHooks();
  if (b->started_ && (hooks & kHookUpdate)) JoinHookList(kUpdateList, b);
  if (b->started_ && (hooks & kHookLateUpdate)) JoinHookList(kLateList, b);
  // The GUI call alone does not wait for Start.
  if (hooks & kHookGui) JoinHookList(kGuiList, b);
  if (b->started_ && (hooks & kHookFixedUpdate)) JoinHookList(kFixedList, b);
}

void Engine::JoinHookList(HookList list, Behaviour* b) {
  // Joining twice is harmless. It happens when RunStarts joins a behaviour whose GUI entry was
  // made on going live.
  if (b->hook_slot_[list] >= 0) return;
  FrameList& l = hook_lists_[list];
  if (!l.items.empty() && l.items.back().behaviour &&
      l.items.back().behaviour->creation_order_ > b->creation_order_)
    l.unsorted = true;
  // Both tables are indexed by HookList, so their order must match that enum. The virtual calls
  // serve types whose FrameCallFor returns null.
  static constexpr unsigned kBits[kHookLists] = {kHookUpdate, kHookLateUpdate, kHookGui, kHookFixedUpdate};
  static constexpr FrameCall kVirtual[kHookLists] = {
      [](Behaviour* x) { x->Update(); }, [](Behaviour* x) { x->LateUpdate(); },
      [](Behaviour* x) { x->OnGui(); }, [](Behaviour* x) { x->FixedUpdate(); }};
  FrameCall call = b->FrameCallFor(kBits[list]);
  b->hook_slot_[list] = static_cast<int>(l.items.size());
  l.items.push_back({b, call ? call : kVirtual[list]});
}

void Engine::LeaveHookLists(Behaviour* b) {
  for (int list = 0; list < kHookLists; ++list) {
    int& slot = b->hook_slot_[list];
    if (slot < 0) continue;
    FrameList& l = hook_lists_[list];
    if (slot < static_cast<int>(l.items.size()) && l.items[slot].behaviour == b) {
      l.items[slot].behaviour = nullptr;
      l.holes = true;
    }
    slot = -1;
  }
}

void Engine::PrepareHookList(HookList list) {
  FrameList& l = hook_lists_[list];
  if (!l.holes && !l.unsorted) return;
  if (l.holes) {
    std::erase_if(l.items, [](const FrameEntry& e) { return e.behaviour == nullptr; });
    l.holes = false;
  }
  if (l.unsorted) {
    std::sort(l.items.begin(), l.items.end(), [](const FrameEntry& a, const FrameEntry& b) {
      return a.behaviour->creation_order_ < b.behaviour->creation_order_;
    });
    l.unsorted = false;
  }
  // Erasing and sorting move entries, and LeaveHookLists finds them by slot, so the slots are
  // renumbered.
  for (size_t i = 0; i < l.items.size(); ++i) l.items[i].behaviour->hook_slot_[list] = static_cast<int>(i);
}

// Delayed calls are cancelled for any component, tasks only for behaviours. The entry in
// behaviours_ is blanked, not erased, which keeps the other slots valid until CompactBehaviours.
void Engine::OnComponentTeardown(Component* c) {
  delayed_.Cancel(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    LeaveHookLists(b);
    tasks_.StopAll(b);
    const int slot = b->update_slot_;
    if (slot >= 0 && slot < static_cast<int>(behaviours_.size()) && behaviours_[slot] == b) {
      behaviours_[slot] = nullptr;
      b->update_slot_ = -1;
      behaviours_dirty_ = true;
    }
  }
}

void Engine::CompactBehaviours() {
  if (!behaviours_dirty_) return;
  size_t out = 0;
  // Packs in place: A, null, C becomes A, C with slots 0 and 1. The write index never passes the
  // read position, so nothing unread is overwritten.
  for (Behaviour* b : behaviours_) {
    if (!b) continue;
    b->update_slot_ = static_cast<int>(out);
    behaviours_[out++] = b;
  }
  behaviours_.resize(out);
  behaviours_dirty_ = false;
}

int Engine::live_behaviour_count() const {
  return static_cast<int>(std::count_if(behaviours_.begin(), behaviours_.end(),
                                        [](Behaviour* b) { return b && b->IsActiveAndEnabled(); }));
}

void Engine::Destroy(SceneObject* object) {
  // The flag makes a second request for the same object a no-op.
  if (!object || object->destroy_queued_) return;
  object->destroy_queued_ = true;
  destroy_objects_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
  if (component) destroy_components_.emplace_back(component);
}

void Engine::DestroyImmediate(SceneObject* object) {
  if (!object || !object->alive()) return;
  // Teardown comes before Detach, so it runs while the object still hangs in its tree.
  object->TeardownRecursive();
  auto owned = object->Detach();  // deleted here
}

void Engine::RunCleanup() {
  // Destruction may queue more destruction (OnDestroy destroying others): loop until settled.
  while (!destroy_objects_.empty() || !destroy_components_.empty()) {
    // The queues are moved into locals because teardown may queue more; that lands in the emptied
    // members and is taken by the next round.
    auto objects = std::move(destroy_objects_);
    destroy_objects_.clear();
    auto components = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& r : components) {
      Component* c = r.get();
      if (!c) continue;
      // Read before the erase below deletes the component.
      SceneObject* owner = c->scene_object();
      c->Teardown();
      auto& v = owner->components_;
      std::erase_if(v, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    for (auto& r : objects) DestroyImmediate(r.get());
  }
  CompactBehaviours();
  if (!pending_scene_.empty()) {
    // The request is cleared before loading, so a LoadScene made during the load is kept for the
    // next cleanup.
    std::string name = std::move(pending_scene_);
    pending_scene_.clear();
    DoLoadScene(name, nullptr);
  }
}

// Only notes the name; the change happens in cleanup. The last request in a frame wins, and an
// empty name means none. A bad build index leaves an earlier request standing.
void Engine::LoadScene(const std::string& name) { pending_scene_ = name; }

void Engine::LoadScene(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(build_scenes_.size())) {
    LogError("No scene at build index " + std::to_string(build_index));
    return;
  }
  pending_scene_ = build_scenes_[build_index];
}

// Swaps scenes inside the call, without waiting for cleanup.
bool Engine::LoadSceneNow(const std::string& name, std::string* error) { return DoLoadScene(name, error); }

bool Engine::DoLoadScene(const std::string& name, std::string* error) {
  int index = -1;
  for (size_t i = 0; i < build_scenes_.size(); ++i)
    if (build_scenes_[i] == name) index = static_cast<int>(i);
  // The new scene is filled before the active one is touched, so a failed load leaves the game
  // where it was. The index stays -1 for a name that is not in the build list.
  auto next = std::make_unique<Scene>(name, index);
  std::string err;
  if (!scene_loader_) {
    err = "no scene loader is set";
  } else if (!scene_loader_(name, *next, &err)) {
    if (err.empty()) err = "the loader failed";
  } else {
    // A loader that returned true has succeeded, even if it left text in err.
    err.clear();
  }
  if (!err.empty()) {
    LogError("Could not load scene " + name + ": " + err);
    if (error) *error = err;
    return false;
  }
  active_->Clear();
  CompactBehaviours();
  active_ = std::move(next);
  active_->SetLive(true);
  // Iterates over a copy, so a listener may add another; the new one is first called at the next
  // load.
  auto listeners = scene_listeners_;
  for (auto& [id, fn] : listeners) fn(*active_);
  return true;
}

int Engine::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
  scene_listeners_.push_back({next_hook_id_, std::move(listener)});
  return next_hook_id_++;
}

SceneObject* Engine::Instantiate(const std::string& template_name, SceneObject* parent, std::string* error) {
  std::string err = "no template loader is set";
  std::unique_ptr<SceneObject> tree = template_loader_ ? template_loader_(template_name, &err) : nullptr;
  if (!tree) {
    LogError("Could not instantiate " + template_name + ": " + err);
    if (error) *error = err;
    return nullptr;
  }
  // Without a parent the new tree becomes a root of the active scene, not the persistent one.
  return parent ? parent->AddChild(std::move(tree)) : active_->AddRoot(std::move(tree));
}

// This and the two lookups below try the active scene first, so it wins when both scenes hold a
// match.
SceneObject* Engine::Find(std::string_view path) const {
  if (SceneObject* o = active_->Find(path)) return o;
  return persistent_->Find(path);
}

SceneObject* Engine::FindWithTag(std::string_view tag, bool include_inactive) const {
  if (SceneObject* o = active_->FindWithTag(tag, include_inactive)) return o;
  return persistent_->FindWithTag(tag, include_inactive);
}

SceneObject* Engine::FindByName(std::string_view name) const {
  if (SceneObject* o = active_->FindByName(name)) return o;
  return persistent_->FindByName(name);
}

void Engine::SetFocus(bool has_focus) {
  if (has_focus_ == has_focus) return;
  has_focus_ = has_focus;
  // Goes by index because a callback may create behaviours and grow the vector; torn-down ones are
  // null here.
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (Behaviour* b = behaviours_[i]; b && b->IsActiveAndEnabled()) b->OnFocusChanged(has_focus);
}

// Step does not run this pass; the caller decides when it happens.
void Engine::RunGuiPass() { RunHookList(kGuiList); }

SceneObject* FindWithTag(std::string_view tag) {
  Engine* e = Engine::Current();
  return e ? e->FindWithTag(tag) : nullptr;
}

SceneObject* FindObject(std::string_view path_or_name) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // A leading slash selects the path lookup: "/A/B" is a path, "B" a name.
  if (!path_or_name.empty() && path_or_name.front() == '/') return e->Find(path_or_name);
  return e->FindByName(path_or_name);
}

void Destroy(SceneObject* object) {
  if (Engine* e = Engine::Current()) e->Destroy(object);
}

void Destroy(Component* component) {
  if (Engine* e = Engine::Current()) e->Destroy(component);
}

void SetTimeScale(float scale) {
  if (Engine* e = Engine::Current()) e->SetTimeScale(scale);
}

}  // namespace engine
