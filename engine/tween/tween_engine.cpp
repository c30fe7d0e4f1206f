// Tween bookkeeping, stepping and the values each kind of tween reads and writes.
#include "engine/tween/tween_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

namespace engine::tween {
namespace {
// Frame deltas add up with rounding; a tween this close to its end is at its end.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

// Holds one tween from the moment Add creates it until Sweep erases it. The factories fill it
// through Add, handles look it up by id to adjust it, Step takes it through delay, start capture
// and cycles, and Finish writes the end value and runs the callbacks. A tween that ends is first
// marked dead and erased later, because callbacks can add or kill tweens while the list is being
// walked. The list holds each state by unique_ptr, so a reference to one stays good when the list
// grows.
struct TweenState {
  TweenId id = 0;
  TweenKind kind = TweenKind::Float;
  int parts = 1;
  // Transform kinds fill object, UI kinds fill component, and Float leaves both empty and works
  // through get and set.
  Ref<SceneObject> object;
  Ref<Component> component;
  Ref<Object> owner;
  // Tells a Float tween that never had an owner, and so runs on, from one whose owner is gone,
  // which TargetGone ends.
  bool has_owner = false;
  float from[4] = {};
  float to[4] = {};
  // Set by From; Step and Kill then keep that start value instead of reading the target.
  bool from_set = false;
  float duration = 0;
  float delay_left = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;
  LoopType loop_type = LoopType::Restart;
  bool unscaled = false;
  bool paused = false;
  bool started = false;
  bool dead = false;
  uint64_t born_frame = 0;
  // Time inside the current cycle, not since the start: Step takes one duration off at each change
  // of cycle.
  double elapsed = 0;
  // Counts from zero, so a tween with loops = 3 goes through cycles 0, 1 and 2.
  int cycle = 0;
  std::function<void()> on_complete;
  std::function<void()> on_update;
  std::function<float()> get;
  std::function<void(float)> set;
};

// ---- values

int TweenValueParts(TweenKind kind) {
  // Add copies this many floats and SetFrom compares against it, so a new kind that does not have
  // three parts needs a case here.
  switch (kind) {
    case TweenKind::Alpha:
    case TweenKind::GroupAlpha:
    case TweenKind::Float:
      return 1;
    case TweenKind::AnchorPosition:
      return 2;
    case TweenKind::Colour:
      return 4;
    default:
      return 3;
  }
}

// The casts are unchecked: the caller must pass an object for the transform kinds and a component
// of the matching UI type for the others, with room in out for TweenValueParts(kind) floats.
void ReadTweenValue(TweenKind kind, SceneObject* object, Component* component, float* out) {
  auto put3 = [out](Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
  };
  switch (kind) {
    case TweenKind::Scale:
      put3(object->transform.local_scale);
      break;
    case TweenKind::Move:
      put3(object->transform.local_position);
      break;
    case TweenKind::Rotate:
      put3(object->transform.local_rotation.ToEuler());
      break;
    case TweenKind::Colour: {
      const Color c = static_cast<const ui::Graphic*>(component)->color;
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
      out[3] = c.a;
      break;
    }
    case TweenKind::Alpha:
      out[0] = static_cast<const ui::Graphic*>(component)->color.a;
      break;
    case TweenKind::GroupAlpha:
      out[0] = static_cast<const ui::CanvasGroup*>(component)->alpha;
      break;
    case TweenKind::AnchorPosition: {
      const Vec2 p = static_cast<const ui::UiRect*>(component)->anchored_position;
      out[0] = p.x;
      out[1] = p.y;
      break;
    }
    case TweenKind::RectScale:
      put3(static_cast<const ui::UiRect*>(component)->local_scale);
      break;
    case TweenKind::RectRotate:
      put3(static_cast<const ui::UiRect*>(component)->local_rotation.ToEuler());
      break;
    // Leaves out untouched, since a Float value is reachable only through the getter that
    // TweenEngine::Read calls.
    case TweenKind::Float:
      break;
  }
}

void WriteTweenValue(TweenKind kind, SceneObject* object, Component* component, const float* v) {
  auto v3 = [v] { return Vec3{v[0], v[1], v[2]}; };
  switch (kind) {
    case TweenKind::Scale:
      object->transform.SetLocalScale(v3());
      break;
    case TweenKind::Move:
      object->transform.SetLocalPosition(v3());
      break;
    case TweenKind::Rotate:
      object->transform.SetLocalRotation(Quat::Euler(v3()));
      break;
    case TweenKind::Colour:
      static_cast<ui::Graphic*>(component)->color = {v[0], v[1], v[2], v[3]};
      break;
    case TweenKind::Alpha:
      // Touches alpha alone, so red, green and blue can be changed elsewhere while the fade runs.
      static_cast<ui::Graphic*>(component)->color.a = v[0];
      break;
    case TweenKind::GroupAlpha:
      static_cast<ui::CanvasGroup*>(component)->alpha = v[0];
      break;
    case TweenKind::AnchorPosition:
      static_cast<ui::UiRect*>(component)->anchored_position = {v[0], v[1]};
      break;
    case TweenKind::RectScale:
      static_cast<ui::UiRect*>(component)->local_scale = v3();
      break;
    case TweenKind::RectRotate:
      static_cast<ui::UiRect*>(component)->local_rotation = Quat::Euler(v3());
      break;
    case TweenKind::Float:
      break;
  }
}

// ---- handle

bool TweenHandle::IsActive() const { return engine_ && engine_->IsActive(id_); }

// Looks the tween up on each call instead of keeping a pointer. A handle that outlives its tween
// gets null here, and the setters then do nothing.
TweenState* TweenHandle::state() const { return engine_ ? engine_->Find(id_) : nullptr; }

namespace {
// A start value of the wrong size is refused with a warning and from_set stays as it was. For
// example, a Vec3 given to an AnchorPosition tween (two parts) is ignored, and the start is read
// from the rectangle as usual.
void SetFrom(int parts, const float* v, int n, float* from, bool* from_set) {
  if (n != parts) {
    LogWarning("Tween start value has " + std::to_string(n) + " parts, the tween needs " +
               std::to_string(parts));
    return;
  }
  std::copy(v, v + n, from);
  *from_set = true;
}
}  // namespace

TweenHandle& TweenHandle::From(float v) {
  if (TweenState* s = state()) SetFrom(s->parts, &v, 1, s->from, &s->from_set);
  return *this;
}

TweenHandle& TweenHandle::From(Vec2 v) {
  const float f[2] = {v.x, v.y};
  if (TweenState* s = state()) SetFrom(s->parts, f, 2, s->from, &s->from_set);
  return *this;
}

TweenHandle& TweenHandle::From(Vec3 v) {
  const float f[3] = {v.x, v.y, v.z};
  if (TweenState* s = state()) SetFrom(s->parts, f, 3, s->from, &s->from_set);
  return *this;
}

TweenHandle& TweenHandle::From(Color v) {
  const float f[4] = {v.r, v.g, v.b, v.a};
  if (TweenState* s = state()) SetFrom(s->parts, f, 4, s->from, &s->from_set);
  return *this;
}

// Has no effect once the tween has started. Negative and non-finite delays become 0; during a
// delay, the new value replaces what was left of the old one.
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenState* s = state(); s && !s->started)
    s->delay_left = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0;
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenState* s = state()) s->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
  if (TweenState* s = state()) {
    // Any negative count means forever and is stored as -1, while 0 is raised to 1, so a tween
    // plays at least once.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->loop_type = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetUnscaledTime(bool unscaled) {
  if (TweenState* s = state()) s->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenState* s = state()) s->on_complete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
  if (TweenState* s = state()) s->on_update = std::move(fn);
  return *this;
}

void TweenHandle::Kill(bool complete) {
  if (engine_) engine_->Kill(id_, complete);
}

void TweenHandle::Pause() {
  if (engine_) engine_->Pause(id_);
}

void TweenHandle::Resume() {
  if (engine_) engine_->Resume(id_);
}

// ---- engine

TweenEngine::TweenEngine(Engine& engine) : engine_(engine) {
  tweens_.reserve(32);
  hook_ = engine.AddPhaseHook(Phase::Tweens, [this] {
    const Time& t = engine_.time();
    Update(t.delta_time, t.unscaled_delta_time);
  });
}

// The hook's lambda captures this, so it must be removed before the engine module goes away.
TweenEngine::~TweenEngine() { engine_.RemovePhaseHook(hook_); }

TweenEngine* TweenEngine::Current() {
  Engine* e = Engine::Current();
  return e ? &e->Module<TweenEngine>() : nullptr;
}

// Reads TweenValueParts(kind) floats from to, so the array must be at least that long. Nothing is
// read from the target here; the start value waits for the first step after the delay.
TweenHandle TweenEngine::Add(TweenKind kind, Ref<SceneObject> object, Ref<Component> component,
                             const float* to, float duration) {
  auto s = std::make_unique<TweenState>();
  s->id = next_id_++;
  s->kind = kind;
  s->parts = TweenValueParts(kind);
  s->object = std::move(object);
  s->component = std::move(component);
  std::copy(to, to + s->parts, s->to);
  // Negative and non-finite durations become 0, which makes Step finish the tween as soon as its
  // delay is over.
  s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  s->born_frame = engine_.time().frame_count;
  TweenHandle handle(this, s->id);
  tweens_.push_back(std::move(s));
  return handle;
}

namespace {
// Returns an empty handle rather than failing, so a chain of setters after a factory call still
// runs and does nothing.
TweenHandle Missing(const char* what) {
  LogWarning(std::string("Tween of a missing ") + what + " ignored");
  return {};
}
}  // namespace

TweenHandle TweenEngine::Scale(SceneObject* object, Vec3 to, float duration) {
  if (!object) return Missing("object");
  const float v[3] = {to.x, to.y, to.z};
  return Add(TweenKind::Scale, object, nullptr, v, duration);
}

TweenHandle TweenEngine::Move(SceneObject* object, Vec3 to, float duration) {
  if (!object) return Missing("object");
  const float v[3] = {to.x, to.y, to.z};
  return Add(TweenKind::Move, object, nullptr, v, duration);
}

TweenHandle TweenEngine::Rotate(SceneObject* object, Vec3 to_degrees, float duration) {
  if (!object) return Missing("object");
  const float v[3] = {to_degrees.x, to_degrees.y, to_degrees.z};
  return Add(TweenKind::Rotate, object, nullptr, v, duration);
}

TweenHandle TweenEngine::Colour(ui::Graphic* graphic, Color to, float duration) {
  if (!graphic) return Missing("text or image");
  const float v[4] = {to.r, to.g, to.b, to.a};
  return Add(TweenKind::Colour, nullptr, graphic, v, duration);
}

TweenHandle TweenEngine::Alpha(ui::Graphic* graphic, float to, float duration) {
  if (!graphic) return Missing("text or image");
  return Add(TweenKind::Alpha, nullptr, graphic, &to, duration);
}

TweenHandle TweenEngine::Alpha(ui::CanvasGroup* group, float to, float duration) {
  if (!group) return Missing("canvas group");
  return Add(TweenKind::GroupAlpha, nullptr, group, &to, duration);
}

TweenHandle TweenEngine::AnchorPosition(ui::UiRect* rect, Vec2 to, float duration) {
  if (!rect) return Missing("UI rectangle");
  const float v[2] = {to.x, to.y};
  return Add(TweenKind::AnchorPosition, nullptr, rect, v, duration);
}

TweenHandle TweenEngine::RectScale(ui::UiRect* rect, Vec3 to, float duration) {
  if (!rect) return Missing("UI rectangle");
  const float v[3] = {to.x, to.y, to.z};
  return Add(TweenKind::RectScale, nullptr, rect, v, duration);
}

TweenHandle TweenEngine::RectRotate(ui::UiRect* rect, Vec3 to_degrees, float duration) {
  if (!rect) return Missing("UI rectangle");
  const float v[3] = {to_degrees.x, to_degrees.y, to_degrees.z};
  return Add(TweenKind::RectRotate, nullptr, rect, v, duration);
}

TweenHandle TweenEngine::Float(std::function<float()> get, std::function<void(float)> set, float to,
                               float duration, Object* owner) {
  if (!get || !set) return Missing("getter or setter");
  TweenHandle h = Add(TweenKind::Float, nullptr, nullptr, &to, duration);
  // Cannot be null: the state was just added at the back and is not dead. The accessors must be in
  // place before the next Update, which calls them without a check.
  TweenState* s = Find(h.id());
  s->get = std::move(get);
  s->set = std::move(set);
  s->owner = owner;
  s->has_owner = owner != nullptr;
  return h;
}

// Dead tweens count as not found even while they are still in the list, so a callback that uses
// the handle of its own finished tween has no effect. Id 0 stands for no tween.
TweenState* TweenEngine::Find(TweenId id) const {
  if (id == 0) return nullptr;
  for (size_t i = tweens_.size(); i-- > 0;)  // new tweens sit at the back
    if (tweens_[i]->id == id) return tweens_[i]->dead ? nullptr : tweens_[i].get();
  return nullptr;
}

bool TweenEngine::TargetGone(const TweenState& s) const {
  switch (s.kind) {
    case TweenKind::Scale:
    case TweenKind::Move:
    case TweenKind::Rotate:
      return !s.object;
    case TweenKind::Float:
      return s.has_owner && !s.owner;
    default:
      return !s.component;
  }
}

void TweenEngine::Read(const TweenState& s, float* out) const {
  if (s.kind == TweenKind::Float)
    out[0] = s.get();
  else
    ReadTweenValue(s.kind, s.object.get(), s.component.get(), out);
}

void TweenEngine::Write(TweenState& s, const float* v) {
  if (s.kind == TweenKind::Float)
    s.set(v[0]);
  else
    WriteTweenValue(s.kind, s.object.get(), s.component.get(), v);
}

// Advances one tween by dt seconds. The order matters: the target is checked before anything is
// read or written, the delay is used up before the start value is captured, and the end test comes
// before the interpolation.
void TweenEngine::Step(TweenState& s, float dt) {
  if (TargetGone(s)) {
    // A tween whose target is gone is dropped without a write, on_update or on_complete.
    s.dead = any_dead_ = true;
    return;
  }
  if (s.delay_left > 0) {
    s.delay_left -= dt;
    if (s.delay_left > kTimeEpsilon) return;
    // The part of the frame left after the delay goes into the tween. With 0.1 s of delay left and
    // dt = 0.25, delay_left becomes -0.15 and the tween advances by 0.15 s.
    dt = std::max(0.0f, -s.delay_left);
    s.delay_left = 0;
  }
  if (!s.started) {
    s.started = true;
    // Read here and not in Add, so a delayed tween starts from wherever its target is when the
    // delay ends.
    if (!s.from_set) Read(s, s.from);
  }
  // Handled before the cycle arithmetic, so the loop count does not hold a zero-length tween open;
  // even one set to loop forever finishes here.
  if (s.duration <= 0) {
    Finish(s);
    return;
  }
  s.elapsed += dt;
  const double d = s.duration;
  // Lets a long frame cross several cycles: with duration 1, loops 4 and elapsed 2.25, two passes
  // leave cycle 2 and elapsed 0.25. The last cycle is never consumed here, so its elapsed time
  // stays at the end for the finish test below.
  while (s.elapsed >= d - kTimeEpsilon && (s.loops < 0 || s.cycle + 1 < s.loops)) {
    // The epsilon lets a cycle end slightly early, which would make the difference negative; max
    // keeps it at 0.
    s.elapsed = std::max(0.0, s.elapsed - d);
    ++s.cycle;
  }
  if (s.loops >= 0 && s.cycle + 1 >= s.loops && s.elapsed >= d - kTimeEpsilon) {
    Finish(s);
    return;
  }
  double t = s.elapsed;
  // Odd cycles of a yoyo run the same curve backwards: 0.25 s into a 1 s return leg evaluates the
  // curve at 0.75.
  if (s.loop_type == LoopType::Yoyo && s.cycle % 2 == 1) t = d - t;
  float v[4];
  // Evaluate takes the change, not the end value, so going from 2 to 5 passes 3. Parts are eased
  // separately, also for Euler angles: a turn from 350 to 10 degrees sweeps back through 340
  // degrees instead of going 20 forward.
  for (int k = 0; k < s.parts; ++k)
    v[k] = Evaluate(s.ease, static_cast<float>(t), s.from[k], s.to[k] - s.from[k], s.duration);
  Write(s, v);
  if (s.on_update) s.on_update();
}

// Writes the exact end value, then runs on_update and on_complete, in that order. If the target is
// gone it only marks the tween dead.
void TweenEngine::Finish(TweenState& s) {
  if (!s.dead && !TargetGone(s)) {
    // A yoyo with an even number of plays ends where it began.
    const bool back = s.loop_type == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0;
    Write(s, back ? s.from : s.to);
    // Marked dead before the callbacks run, so a Kill on this tween from inside them finds nothing
    // and cannot finish it a second time.
    s.dead = any_dead_ = true;
    if (s.on_update) s.on_update();
    if (s.on_complete) {
      // Moved to a local so the state no longer holds the callback while it runs, and its captures
      // are released when this block ends.
      std::function<void()> done = std::move(s.on_complete);
      s.on_complete = nullptr;
      done();
    }
  }
  s.dead = any_dead_ = true;
}

void TweenEngine::Update(float scaled_dt, float unscaled_dt) {
  if (tweens_.empty()) return;
  // While this is set, Sweep returns at once, so kills from callbacks only mark tweens and the
  // indexes of this loop stay valid.
  updating_ = true;
  const uint64_t frame = engine_.time().frame_count;
  // By index: callbacks may add tweens (visited in this pass, at zero time) or kill some.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenState& s = *tweens_[i];
    // A paused tween is not stepped at all, so its delay stands still as well as its elapsed time.
    if (s.dead || s.paused) continue;
    // A tween gets no time in the frame it was created, whether that was before this phase or
    // during it. It still takes a step, which captures its start value if it has no delay, and
    // real time counts from the next frame.
    const float dt = s.born_frame == frame ? 0.0f : (s.unscaled ? unscaled_dt : scaled_dt);
    Step(s, dt);
  }
  updating_ = false;
  Sweep();
}

void TweenEngine::Sweep() {
  if (updating_ || !any_dead_) return;
  any_dead_ = false;
  std::erase_if(tweens_, [](const std::unique_ptr<TweenState>& s) { return s->dead; });
}

// Without complete, the target keeps its current value and no callback runs. With it, the tween
// jumps to its end even if it is paused, delayed or looping forever.
void TweenEngine::Kill(TweenId id, bool complete) {
  TweenState* s = Find(id);
  if (!s) return;
  if (complete && !TargetGone(*s)) {
    // A tween killed before its first step has no start value yet, and Finish writes from for a
    // yoyo with an even number of plays.
    if (!s->started && !s->from_set) Read(*s, s->from);
    const bool was_updating = updating_;
    updating_ = true;  // keep `s` in the list while on-complete runs
    Finish(*s);
    // Restored rather than cleared: when Kill is called from a callback inside Update, the flag
    // must stay set until that pass ends.
    updating_ = was_updating;
  }
  s->dead = any_dead_ = true;
  Sweep();
}

void TweenEngine::Pause(TweenId id) {
  if (TweenState* s = Find(id)) s->paused = true;
}

void TweenEngine::Resume(TweenId id) {
  if (TweenState* s = Find(id)) s->paused = false;
}

bool TweenEngine::IsActive(TweenId id) const { return Find(id) != nullptr; }

bool TweenEngine::IsPaused(TweenId id) const {
  const TweenState* s = Find(id);
  return s && s->paused;
}

// A tween belongs to its object, its component or its Float owner, and also to the scene object
// that carries its component, so naming an object reaches the UI tweens on it too. The null test
// comes first because a null target could otherwise match the slots a tween leaves empty.
bool TweenEngine::Matches(const TweenState& s, const Object* target) {
  if (!target) return false;
  if (s.object.raw() == target || s.component.raw() == target || s.owner.raw() == target) return true;
  const Component* c = s.component.get();
  return c && c->scene_object() == target;
}

// Returns the number of tweens ended. The list size is read again on each pass, so matching tweens
// that an on_complete starts are ended and counted too.
int TweenEngine::KillTweensOf(const Object* target, bool complete) {
  int n = 0;
  // By index: completing a tween may start others.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenState& s = *tweens_[i];
    if (s.dead || !Matches(s, target)) continue;
    ++n;
    const bool was_updating = updating_;
    updating_ = true;  // keep the list in place while callbacks run
    if (complete && !TargetGone(s)) {
      if (!s.started && !s.from_set) Read(s, s.from);
      Finish(s);
    }
    updating_ = was_updating;
    s.dead = any_dead_ = true;
  }
  Sweep();
  return n;
}

// The count includes matching tweens that were already paused.
int TweenEngine::PauseTweensOf(const Object* target) {
  int n = 0;
  for (auto& s : tweens_)
    if (!s->dead && Matches(*s, target)) {
      s->paused = true;
      ++n;
    }
  return n;
}

int TweenEngine::ResumeTweensOf(const Object* target) {
  int n = 0;
  for (auto& s : tweens_)
    if (!s->dead && Matches(*s, target)) {
      s->paused = false;
      ++n;
    }
  return n;
}

// Runs no callbacks and leaves targets as they are. Called from a callback during Update, it only
// marks the tweens, and the Sweep at the end of that pass erases them.
void TweenEngine::KillAll() {
  for (auto& s : tweens_) s->dead = true;
  any_dead_ = true;
  Sweep();
}

// Counts instead of using the list size, because dead tweens stay in the list until the next
// Sweep. Paused and delayed tweens are included.
int TweenEngine::active_count() const {
  return static_cast<int>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->dead; }));
}

}  // namespace engine::tween
