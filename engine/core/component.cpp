#include "engine/core/component.h"

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!owner_ || !owner_->active_in_hierarchy()) return;
  if (enabled)
    Activate();
  else
    Deactivate();
}

void Component::Activate() {
  Engine* engine = Engine::Current();
  if (!created_) {
    created_ = true;
    if (engine) engine->OnComponentCreated(this);
    OnCreate();
    // OnCreate may have deactivated the owner or this component.
    if (!owner_ || !owner_->active_in_hierarchy()) return;
  }
  if (enabled_ && !live_ && alive()) {
    live_ = true;
    if (engine) engine->OnComponentLive(this);
    OnEnable();
  }
}

void Component::Deactivate() {
  if (!live_) return;
  live_ = false;
  if (Engine* engine = Engine::Current()) engine->OnComponentIdle(this);
  OnDisable();
  if (auto* b = dynamic_cast<Behaviour*>(this)) b->StopAllTasks();
}

void Component::Teardown() {
  Deactivate();
  if (created_) OnDestroy();
  if (Engine* engine = Engine::Current()) engine->OnComponentTeardown(this);
  MarkDead();
}

}  // namespace engine
