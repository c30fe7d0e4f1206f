// The tween engine (Engine::Module<TweenEngine>()): moves a value from where it is (or a
// given start) to a target over a duration, in game time during the frame's tween phase,
// so a time scale of 0 freezes it unless the tween asks for unscaled time.
//
//   tweens.Alpha(label, 1, 0.3f).From(0).OnComplete([=] { ... });
//   tweens.Scale(entry, {1.1f, 1.1f, 1.1f}, 0.5f).SetLoops(-1, LoopType::Yoyo);
//
// A tween starts counting in the first frame after the one that created it; the start
// value (when not given) is read when its delay has run out. Loops count whole plays
// (1 plays once, -1 forever); yoyo loops play every second one backwards, restart loops
// jump back to the start. On completion the end value is set exactly, then on-complete
// runs. A tween whose target is destroyed ends silently. Handles stay valid (and inert
// once the tween is over) while the engine lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/easing.h"

namespace engine::ui {
class Graphic;
class CanvasGroup;
class UiRect;
}  // namespace engine::ui

namespace engine::tween {

using TweenId = uint64_t;  // 0 is no tween

enum class LoopType { Restart, Yoyo };

class TweenHandle;

// What a tween animates.
enum class TweenKind {
  Scale,
  Move,
  Rotate,
  Colour,
  Alpha,
  GroupAlpha,
  AnchorPosition,
  RectScale,
  RectRotate,
  Float
};
// One tween's settings and progress (tween_engine.cpp).
struct TweenState;

// The value a tween of `kind` animates: on `object` for the transform kinds, on
// `component` (a Graphic, CanvasGroup or UiRect as the kind says) for the others.
// Float tweens have no such value; these do nothing for them.
int TweenValueParts(TweenKind kind);
void ReadTweenValue(TweenKind kind, SceneObject* object, Component* component, float* out);
void WriteTweenValue(TweenKind kind, SceneObject* object, Component* component, const float* v);

class TweenEngine : public EngineModule {
 public:
  explicit TweenEngine(Engine& engine);
  ~TweenEngine() override;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // The current engine's tween engine, created on first use; null without an engine.
  static TweenEngine* Current();

  // A scene object's local scale, local position and local rotation (Euler degrees).
  TweenHandle Scale(SceneObject* object, Vec3 to, float duration);
  TweenHandle Move(SceneObject* object, Vec3 to, float duration);
  TweenHandle Rotate(SceneObject* object, Vec3 to_degrees, float duration);
  // A text label's or image's colour (alpha included), or only its alpha.
  TweenHandle Colour(ui::Graphic* graphic, Color to, float duration);
  TweenHandle Alpha(ui::Graphic* graphic, float to, float duration);
  TweenHandle Alpha(ui::CanvasGroup* group, float to, float duration);
  // A UI rectangle's anchored position, local scale and local rotation (Euler degrees).
  TweenHandle AnchorPosition(ui::UiRect* rect, Vec2 to, float duration);
  TweenHandle RectScale(ui::UiRect* rect, Vec3 to, float duration);
  TweenHandle RectRotate(ui::UiRect* rect, Vec3 to_degrees, float duration);
  // Any float through a getter and a setter. With an owner, the tween ends silently when
  // the owner is destroyed, and the owner works as a target for the by-target calls.
  TweenHandle Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                    Object* owner = nullptr);

  // By handle id. Kill with `complete` first jumps to the end and runs on-complete.
  void Kill(TweenId id, bool complete = false);
  void Pause(TweenId id);
  void Resume(TweenId id);
  bool IsActive(TweenId id) const;
  bool IsPaused(TweenId id) const;

  // By target: a scene object (its own tweens and those of its components) or a
  // component. Return how many tweens they touched.
  int KillTweensOf(const Object* target, bool complete = false);
  int PauseTweensOf(const Object* target);
  int ResumeTweensOf(const Object* target);
  void KillAll();
  int active_count() const;

  // One step of every tween; the tween phase calls it with the frame's deltas.
  void Update(float scaled_dt, float unscaled_dt);

 private:
  friend class TweenHandle;

  TweenHandle Add(TweenKind kind, Ref<SceneObject> object, Ref<Component> component, const float* to,
                  float duration);
  TweenState* Find(TweenId id) const;
  bool TargetGone(const TweenState& s) const;
  void Read(const TweenState& s, float* out) const;
  void Write(TweenState& s, const float* v);
  void Step(TweenState& s, float dt);
  void Finish(TweenState& s);
  void Sweep();
  static bool Matches(const TweenState& s, const Object* target);

  Engine& engine_;
  int hook_ = 0;
  std::vector<std::unique_ptr<TweenState>> tweens_;
  TweenId next_id_ = 1;
  bool updating_ = false;
  bool any_dead_ = false;
};

// Settings chained onto a new tween, and control of a running one.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenEngine* engine, TweenId id) : engine_(engine), id_(id) {}

  TweenId id() const { return id_; }
  // Still running or paused (not completed, not killed).
  bool IsActive() const;

  // The start value, instead of the target's value when the tween starts. It must have as
  // many parts as the tween's value (a float for alphas, Vec2 for anchored positions, ...).
  TweenHandle& From(float v);
  TweenHandle& From(Vec2 v);
  TweenHandle& From(Vec3 v);
  TweenHandle& From(Color v);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
  TweenHandle& SetUnscaledTime(bool unscaled = true);
  TweenHandle& OnComplete(std::function<void()> fn);
  TweenHandle& OnUpdate(std::function<void()> fn);

  void Kill(bool complete = false);
  void Pause();
  void Resume();

 private:
  TweenState* state() const;
  TweenEngine* engine_ = nullptr;
  TweenId id_ = 0;
};

}  // namespace engine::tween

namespace engine::scene_file {
template <>
struct EnumNames<tween::LoopType> {
  static constexpr std::pair<tween::LoopType, const char*> kNames[] = {{tween::LoopType::Restart, "Restart"},
                                                                       {tween::LoopType::Yoyo, "Yoyo"}};
};
}  // namespace engine::scene_file
