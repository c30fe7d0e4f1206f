// Designer tweens: resolving the target, remembering start values, and play control.
#include "engine/tween/designer_tween.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

namespace engine::tween {
namespace {

// Plays one tween described by scene data: it picks the object and component to animate, keeps the
// value they had at the start, and builds the matching engine tween from both. Play and Restart
// first see to the start values, reading them or writing the kept ones back, and then Begin hands
// the work to the TweenEngine and stores the tween's id. Later calls reach the running tween
// through that id, where 0 means none. When the engine reports the end, the id is cleared before
// the completion event is raised.
TweenEngine* ExistingEngine() {
  Engine* e = Engine::Current();
  return e ? e->FindModule<TweenEngine>() : nullptr;
}

}  // namespace

struct DesignerTween::Subject {
  TweenKind kind = TweenKind::Scale;
  SceneObject* object = nullptr;
  Component* component = nullptr;
};

bool DesignerTween::Resolve(Subject* out) const {
  // An empty target falls back to this component's own object, but one that was set and then
  // destroyed does not: it gives null, so the tween stops here instead of animating the wrong
  // object.
  SceneObject* obj = target ? target.get() : (target.destroyed() ? nullptr : scene_object());
  const std::string where = scene_object() ? scene_object()->Path() : std::string("(detached)");
  if (!obj) {
    LogWarning("DesignerTween on " + where + ": its target is gone");
    return false;
  }
  out->object = obj;
  auto* rect = obj->GetComponent<ui::UiRect>();
  auto* graphic = obj->GetComponent<ui::Graphic>();
  auto* group = obj->GetComponent<ui::CanvasGroup>();
  const char* missing = nullptr;
  switch (kind) {
    case DesignerTweenKind::Scale:
      // A missing rectangle is no error for scale, move and rotate, since the transform kinds need
      // no component; these cases therefore return before the check at the end.
      out->kind = rect ? TweenKind::RectScale : TweenKind::Scale;
      out->component = rect;
      return true;
    case DesignerTweenKind::Move:
      out->kind = rect ? TweenKind::AnchorPosition : TweenKind::Move;
      out->component = rect;
      return true;
    case DesignerTweenKind::Rotate:
      out->kind = rect ? TweenKind::RectRotate : TweenKind::Rotate;
      out->component = rect;
      return true;
    case DesignerTweenKind::Colour:
      out->kind = TweenKind::Colour;
      out->component = graphic;
      missing = "text label or image";
      break;
    case DesignerTweenKind::Alpha:
      // When the object has both, the graphic wins over the canvas group.
      out->kind = graphic ? TweenKind::Alpha : TweenKind::GroupAlpha;
      out->component = graphic ? static_cast<Component*>(graphic) : group;
      missing = "text label, image or canvas group";
      break;
    case DesignerTweenKind::FadeCanvasGroup:
      out->kind = TweenKind::GroupAlpha;
      out->component = group;
      missing = "canvas group";
      break;
    default:
      LogWarning("DesignerTween on " + where + ": unknown kind");
      return false;
  }
  if (out->component) return true;
  LogWarning("DesignerTween on " + where + ": " + obj->Path() + " has no " + missing);
  return false;
}

bool DesignerTween::Capture() {
  Subject s;
  if (!Resolve(&s)) return false;
  // start_ is filled in the layout of the resolved kind, so only the first TweenValueParts(kind)
  // slots mean anything.
  ReadTweenValue(s.kind, s.object, s.component, start_);
  has_start_ = true;
  return true;
}

void DesignerTween::ApplyStart() {
  Subject s;
  if (has_start_ && Resolve(&s)) WriteTweenValue(s.kind, s.object, s.component, start_);
}

// Expects start_ to be filled already, because it is used both for relative ends and as the
// explicit start of the tween.
void DesignerTween::Begin() {
  Subject s;
  TweenEngine* tweens = TweenEngine::Current();
  if (!tweens || !Resolve(&s)) return;
  const int parts = TweenValueParts(s.kind);
  float end[4] = {to.x, to.y, to.z, 0};
  if (parts == 1) end[0] = to_alpha;
  if (parts == 4) end[0] = to_color.r, end[1] = to_color.g, end[2] = to_color.b, end[3] = to_color.a;
  // With a start x of 2 and to.x of 3 the tween ends at 5. A single alpha is added too; only the
  // four-part colour is left absolute.
  if (relative && parts != 4)
    for (int k = 0; k < parts; ++k) end[k] += start_[k];

  TweenHandle h;
  const Vec3 end3{end[0], end[1], end[2]};
  auto rect = [&s] { return static_cast<ui::UiRect*>(s.component); };
  switch (s.kind) {
    case TweenKind::Scale:
      h = tweens->Scale(s.object, end3, duration);
      break;
    case TweenKind::Move:
      h = tweens->Move(s.object, end3, duration);
      break;
    case TweenKind::Rotate:
      h = tweens->Rotate(s.object, end3, duration);
      break;
    case TweenKind::RectScale:
      h = tweens->RectScale(rect(), end3, duration);
      break;
    case TweenKind::RectRotate:
      h = tweens->RectRotate(rect(), end3, duration);
      break;
    case TweenKind::AnchorPosition:
      h = tweens->AnchorPosition(rect(), {end[0], end[1]}, duration);
      break;
    case TweenKind::Colour:
      h = tweens->Colour(static_cast<ui::Graphic*>(s.component), {end[0], end[1], end[2], end[3]}, duration);
      break;
    case TweenKind::Alpha:
      h = tweens->Alpha(static_cast<ui::Graphic*>(s.component), end[0], duration);
      break;
    case TweenKind::GroupAlpha:
      h = tweens->Alpha(static_cast<ui::CanvasGroup*>(s.component), end[0], duration);
      break;
    case TweenKind::Float:
      return;
  }
  // The overload has to match the part count, or the engine logs a warning and drops the value.
  // Giving the start here also stops the engine from reading it from the target after the delay.
  switch (parts) {
    case 1:
      h.From(start_[0]);
      break;
    case 2:
      h.From(Vec2{start_[0], start_[1]});
      break;
    case 3:
      h.From(Vec3{start_[0], start_[1], start_[2]});
      break;
    default:
      h.From(Color{start_[0], start_[1], start_[2], start_[3]});
      break;
  }
  h.SetDelay(delay).SetEase(ease).SetLoops(loops, loop_type).SetUnscaledTime(unscaled_time);
  h.OnComplete([self = Ref<DesignerTween>(this)] {
    if (DesignerTween* d = self.get()) d->Completed();
  });
  // Adding a tween never completes it on the spot, even with zero duration, so Completed cannot
  // run before the id is stored.
  id_ = h.id();
}

void DesignerTween::Play() {
  // A tween that is already running is also active, so playing it again changes nothing.
  if (TweenEngine* tweens = ExistingEngine(); tweens && tweens->IsActive(id_)) {
    tweens->Resume(id_);
    return;
  }
  if (has_start_)
    ApplyStart();
  else if (!Capture())
    return;
  Begin();
}

void DesignerTween::Pause() {
  if (TweenEngine* tweens = ExistingEngine()) tweens->Pause(id_);
}

void DesignerTween::Restart() {
  // Stopping first clears the id, so a paused tween begins again here, where Play would resume it.
  StopTween();
  if (has_start_)
    ApplyStart();
  else if (!Capture())
    return;
  Begin();
}

void DesignerTween::Rewind() {
  StopTween();
  ApplyStart();
}

void DesignerTween::Kill() {
  StopTween();
  // Without start values the next Play or Restart reads them afresh from the target.
  has_start_ = false;
}

bool DesignerTween::IsPlaying() const {
  TweenEngine* tweens = ExistingEngine();
  return tweens && tweens->IsActive(id_) && !tweens->IsPaused(id_);
}

bool DesignerTween::IsPaused() const {
  TweenEngine* tweens = ExistingEngine();
  return tweens && tweens->IsPaused(id_);
}

void DesignerTween::StopTween() {
  // Makes repeated stops harmless, as when OnDestroy and then the destructor both call this.
  if (id_ == 0) return;
  if (TweenEngine* tweens = ExistingEngine()) tweens->Kill(id_);
  id_ = 0;
}

void DesignerTween::Completed() {
  // Both fields are settled before the event runs: a slot may call Play, and clearing the id
  // afterwards would lose the new tween.
  id_ = 0;
  if (auto_kill) has_start_ = false;
  on_complete.Invoke();
}

void DesignerTween::OnEnable() {
  if (autoplay) Play();
}

void DesignerTween::OnDestroy() { StopTween(); }

DesignerTween::~DesignerTween() { StopTween(); }

}  // namespace engine::tween
