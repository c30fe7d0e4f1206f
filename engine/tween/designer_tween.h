// A tween written into scene data: what it animates on which object, to what, how long,
// with what curve and loops. It plays when enabled (autoplay) and code or event slots
// drive it through Play, Pause, Restart, Rewind and Kill. On a UI object (one with a
// UiRect) move, scale and rotate act on the rectangle; elsewhere on the transform.
//
// Play resumes a paused tween, or plays it from the beginning when it is not running.
// The start values are read on the first play. With autoKill they are dropped when the
// tween completes, so the next play starts from wherever the target is then (a door that
// opened stays open); without it every play, Restart and Rewind return to the first
// start values.
#pragma once

#include <utility>

#include "engine/core/component.h"
#include "engine/core/event_slot.h"
#include "engine/core/math.h"
#include "engine/scene_file/reflect.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween_engine.h"

namespace engine::tween {

enum class DesignerTweenKind { Scale, Move, Rotate, Colour, Alpha, FadeCanvasGroup };

class DesignerTween : public Component {
  SW_COMPONENT(DesignerTween)

  DesignerTweenKind kind = DesignerTweenKind::Scale;
  Ref<SceneObject> target;  // empty: this object
  Vec3 to{1, 1, 1};         // scale, position, or Euler degrees
  Color to_color = Color::White();
  float to_alpha = 1;     // alpha of a text or image, or of a canvas group
  bool relative = false;  // the to-values are added to the start values (not for colours)
  float duration = 1;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1 forever
  LoopType loop_type = LoopType::Restart;
  bool autoplay = true;
  bool auto_kill = true;
  bool unscaled_time = false;
  EventSlot on_complete;

  void Play();
  void Pause();
  void Restart();
  void Rewind();
  void Kill();

  bool IsPlaying() const;  // running and not paused
  bool IsPaused() const;
  TweenId tween_id() const { return id_; }

  void OnEnable() override;
  void OnDestroy() override;
  ~DesignerTween() override;

  template <class V>
  void Fields(V& v) {
    v("kind", kind);
    v("target", target);
    v("to", to);
    v("toColor", to_color);
    v("toAlpha", to_alpha);
    v("relative", relative);
    v("duration", duration);
    v("delay", delay);
    v("ease", ease);
    v("loops", loops);
    v("loopType", loop_type);
    v("autoplay", autoplay);
    v("autoKill", auto_kill);
    v("unscaledTime", unscaled_time);
    v("onComplete", on_complete);
  }

 private:
  // What the tween acts on, resolved from the target object.
  struct Subject;
  bool Resolve(Subject* out) const;
  bool Capture();
  void ApplyStart();
  void Begin();
  void StopTween();
  void Completed();

  TweenId id_ = 0;
  bool has_start_ = false;
  float start_[4] = {};
};

}  // namespace engine::tween

namespace engine::scene_file {
template <>
struct EnumNames<tween::DesignerTweenKind> {
  static constexpr std::pair<tween::DesignerTweenKind, const char*> kNames[] = {
      {tween::DesignerTweenKind::Scale, "Scale"},
      {tween::DesignerTweenKind::Move, "Move"},
      {tween::DesignerTweenKind::Rotate, "Rotate"},
      {tween::DesignerTweenKind::Colour, "Colour"},
      {tween::DesignerTweenKind::Alpha, "Alpha"},
      {tween::DesignerTweenKind::FadeCanvasGroup, "FadeCanvasGroup"}};
};
}  // namespace engine::scene_file
