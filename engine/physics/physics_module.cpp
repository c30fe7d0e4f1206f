// The physics module: per-frame sync between scene objects and bodies, stepping, trigger
// delivery to behaviours, and ray casts that answer with components.
#include "engine/physics/physics_module.h"

#include <algorithm>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace engine::physics {

PhysicsModule::PhysicsModule(Engine& engine) : engine_(engine) {
  hook_ = engine.AddPhaseHook(Phase::Physics, [this] { StepFrame(engine_.time().delta_time); });
}

PhysicsModule::~PhysicsModule() { engine_.RemovePhaseHook(hook_); }

void PhysicsModule::Track(Component& owner, BodySync& sync) {
  Entry& e = entries_.try_emplace(owner.instance_id()).first->second;
  ordered_stale_ = true;  // new, or rebuilt and perhaps of another kind
  e.owner = Ref<Component>(&owner);
  e.sync = &sync;
  e.tracked = true;
}

void PhysicsModule::Untrack(Component& owner) {
  auto it = entries_.find(owner.instance_id());
  if (it == entries_.end()) return;
  it->second.tracked = false;
  ordered_stale_ = true;
  untracked_waiting_ = true;
}

Component* PhysicsModule::FindOwner(uint64_t user) const {
  auto it = entries_.find(user);
  return it == entries_.end() ? nullptr : it->second.owner.get();
}

void PhysicsModule::RebuildLists() {
  ordered_.clear();
  pushes_.clear();
  pulls_.clear();
  ordered_.reserve(entries_.size());
  for (auto& [user, e] : entries_) {
    ordered_.emplace_back(user, &e);
    if (!e.tracked || !e.owner) {
      untracked_waiting_ = true;
      continue;
    }
    const Transform* watched = e.sync->WatchedTransform();
    pushes_.push_back({&e, watched, watched ? watched->scene_object() : nullptr});
    if (e.sync->PullsPose()) pulls_.push_back(&e);
  }
  slot_of_.clear();
  unwatched_.clear();
  for (size_t i = 0; i < pushes_.size(); ++i)
    if (!pushes_[i].watched) unwatched_.push_back(static_cast<uint32_t>(i));
  for (size_t i = pushes_.size(); i-- > 0;) {
    if (!pushes_[i].watched) continue;
    auto [it, added] = slot_of_.try_emplace(pushes_[i].watched, static_cast<uint32_t>(i));
    if (!added) {
      pushes_[i].next_same = it->second;
      it->second = static_cast<uint32_t>(i);
    }
  }
  ordered_stale_ = false;
}

const std::vector<std::pair<uint64_t, PhysicsModule::Entry*>>& PhysicsModule::Ordered() {
  if (ordered_stale_) RebuildLists();
  return ordered_;
}

void PhysicsModule::CheckSlot(PushSlot& slot) {
  Entry* e = slot.entry;
  if (const Transform* t = slot.watched) {
    // Unmoved since the last push: nothing to do. The version covers the object's own local
    // values and every transform above it.
    const uint64_t version = t->world_version();
    const int layer = slot.object->layer;
    if (version == slot.seen_version && layer == slot.seen_layer) return;
    if (!e->tracked || !e->owner) return;
    e->sync->PushTransform(world_);
    slot.seen_version = t->world_version();
    slot.seen_layer = layer;
  } else if (e->tracked && e->owner) {
    e->sync->PushTransform(world_);
  }
}

void PhysicsModule::CollectDueSlots() {
  due_.clear();
  // Everything below a moved transform moved with it.
  for (const Transform* moved : Transform::MovedTransforms()) {
    walk_.assign(1, moved->scene_object());
    while (!walk_.empty()) {
      const SceneObject* o = walk_.back();
      walk_.pop_back();
      if (!o) continue;
      if (auto it = slot_of_.find(&o->transform); it != slot_of_.end())
        for (uint32_t i = it->second; i != kNoSlot; i = pushes_[i].next_same) due_.push_back(i);
      for (const auto& child : o->children()) walk_.push_back(child.get());
    }
  }
  due_.insert(due_.end(), unwatched_.begin(), unwatched_.end());
  // In the table's order, as the full pass pushes, each once.
  std::sort(due_.begin(), due_.end());
  due_.erase(std::unique(due_.begin(), due_.end()), due_.end());
}

void PhysicsModule::StepFrame(float scaled_dt) {
  // Only what moved (or changed layer) since this module last looked needs a check, when it was this module
  // that took the moved list last and its slots are the ones it checked then.
  const bool check_all = ordered_stale_ || moved_generation_ != Transform::MovedGeneration();
  if (ordered_stale_) RebuildLists();
  if (!check_all) CollectDueSlots();
  // Moves made from here on (a sync placing its object, the read-back below) are for the next
  // frame's pass.
  Transform::TakeMovedTransforms();
  moved_generation_ = Transform::MovedGeneration();
  // A sync only writes transforms and may rebuild its own body (which keeps its entry and
  // only marks the lists stale), so the lists do not change while they are walked.
  {
    const Transform::ReadOnlyPass pass;
    if (check_all) {
      // Transforms lie scattered on the heap and the check is a few loads each: ask for the
      // memory of the ones a few slots ahead while this one is checked.
      constexpr size_t kAhead = 6;
      for (size_t i = 0; i < pushes_.size(); ++i) {
        if (i + kAhead < pushes_.size())
          if (const Transform* ahead = pushes_[i + kAhead].watched) {
            const char* p = reinterpret_cast<const char*>(ahead);
            __builtin_prefetch(p - 16);  // with the object's parent link just before it
            __builtin_prefetch(p + 48);
            __builtin_prefetch(p + 112);
          }
        CheckSlot(pushes_[i]);
      }
    } else {
      for (uint32_t i : due_) CheckSlot(pushes_[i]);
    }
  }
  if (world_.Step(scaled_dt) > 0) {
    if (ordered_stale_) RebuildLists();
    for (Entry* e : pulls_)
      if (e->tracked && e->owner) e->sync->PullTransform(world_);
  }
  DispatchTriggerEvents();
}

namespace {

// Calls `call` on every active-and-enabled behaviour of `object`. Callbacks may add, disable
// or destroy components and objects, so everything is re-checked through handles.
template <class F>
void ForEachLiveBehaviour(const Ref<SceneObject>& object, F&& call) {
  for (size_t i = 0; object && i < object->components().size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(object->components()[i].get());
    if (b && b->alive() && b->IsActiveAndEnabled()) call(*b);
  }
}

}  // namespace

void PhysicsModule::DispatchTriggerEvents() {
  std::vector<TriggerEvent> events = world_.DrainTriggerEvents();
  // Entries whose bodies were gone before these events were drained have now had their last
  // events; the ones removed during the callbacks below keep theirs for the next frame.
  std::vector<uint64_t> finished;
  if (untracked_waiting_) {
    untracked_waiting_ = false;  // set again by bodies removed during the callbacks
    for (const auto& [user, e] : Ordered())
      if (!e->tracked || !e->owner) finished.push_back(user);
  }

  for (const TriggerEvent& ev : events) {
    Ref<Component> trigger(FindOwner(ev.trigger_user));
    Ref<Component> other(FindOwner(ev.other_user));
    if (!trigger || !other) continue;
    const bool enter = ev.kind == TriggerEventKind::Entered;
    Ref<SceneObject> trigger_object(trigger->scene_object());
    Ref<SceneObject> other_object(other->scene_object());
    auto deliver = [enter](Behaviour& b, const Ref<Component>& with) {
      if (!with) return;
      if (enter)
        b.OnTriggerEnter(*with);
      else
        b.OnTriggerExit(*with);
    };
    ForEachLiveBehaviour(trigger_object, [&](Behaviour& b) { deliver(b, other); });
    ForEachLiveBehaviour(other_object, [&](Behaviour& b) { deliver(b, trigger); });
  }

  for (uint64_t user : finished) {
    auto it = entries_.find(user);
    if (it != entries_.end() && (!it->second.tracked || !it->second.owner)) {
      entries_.erase(it);
      ordered_stale_ = true;
    }
  }
}

std::optional<RaycastHit> PhysicsModule::Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                 uint32_t layer_mask, bool hit_triggers) const {
  std::optional<RaycastHit> hit = world_.Raycast(origin, direction, max_distance, layer_mask, hit_triggers);
  if (!hit) return hit;
  if (Component* owner = FindOwner(hit->user)) {
    hit->component = owner;
    hit->collider = dynamic_cast<Collider*>(owner);
    hit->scene_object = owner->scene_object();
  }
  return hit;
}

PhysicsModule& GetPhysics() { return Engine::Current()->Module<PhysicsModule>(); }

PhysicsModule* CurrentPhysics() {
  Engine* e = Engine::Current();
  return e ? &e->Module<PhysicsModule>() : nullptr;
}

}  // namespace engine::physics
