/*
 * Plays a list of UI steps as engine tasks. Play writes the start values of every step and then
 * starts Run, which turns one step at a time into a task through MakeTask and waits for it if the
 * step says so. Finish stops the tasks and writes end values instead. Both find their elements
 * through Touched, so they cover the same objects. The played_ flag joins them: Play sets it,
 * Finish clears it, and hiding the object calls Finish only while it is set.
 */
#include "ui_toolkit/panel_animation.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"
#include "ui_toolkit/ui_utility.h"

using engine::SceneObject;
using engine::Task;
using engine::ui::Image;
using engine::ui::TextLabel;
using engine::ui::UiRect;

namespace {

// An empty Ref stands for an unset object as well as for one without a C, so callers need a single
// test.
template <class C>
engine::Ref<C> Get(const engine::Ref<SceneObject>& object) {
  return object ? engine::Ref<C>(object->GetComponent<C>()) : engine::Ref<C>();
}

// Objects without a C leave no gap: of three targets where only the first and last have text, the
// list of texts has two entries.
template <class C>
std::vector<engine::Ref<C>> GetAll(const std::vector<engine::Ref<SceneObject>>& objects) {
  std::vector<engine::Ref<C>> out;
  for (const auto& o : objects)
    if (engine::Ref<C> c = Get<C>(o)) out.push_back(c);
  return out;
}

// Tells Touched whether a step uses targets or target. A new list routine has to be added here, or
// Play and Finish would look at target instead.
bool IsList(UIRoutine r) {
  switch (r) {
    case UIRoutine::MoveTransformsOverTime:
    case UIRoutine::MoveTransformsBySpeed:
    case UIRoutine::ScaleListOverTime:
    case UIRoutine::FadeListOverTime:
    case UIRoutine::FadeListBySpeed:
    case UIRoutine::ShiftListColours:
      return true;
    default:
      return false;
  }
}

bool IsContainer(UIRoutine r) {
  return r == UIRoutine::FadeContainer || r == UIRoutine::FadeContainerBySpeed;
}

// The objects a step touches: its targets, or its target and (for container fades) its subtree.
std::vector<SceneObject*> Touched(const PanelAnimationStep& s) {
  std::vector<SceneObject*> out;
  if (IsList(s.routine)) {
    for (const auto& o : s.targets)
      if (o) out.push_back(o.get());
  } else if (s.target) {
    out.push_back(s.target.get());
    if (IsContainer(s.routine)) {
      std::vector<UiRect*> below;
      s.target->GetComponentsInChildren<UiRect>(below, true);
      // The target is already in the list, so it is filtered out here to keep it from appearing
      // twice.
      for (UiRect* r : below)
        if (r->scene_object() != s.target.get()) out.push_back(r->scene_object());
    }
  }
  return out;
}

void SetAlpha(SceneObject* o, float a) {
  if (auto* t = o->GetComponent<TextLabel>()) t->color.a = a;
  if (auto* i = o->GetComponent<Image>()) i->color.a = a;
}

// Each element keeps its own alpha, so ending a colour shift does not undo a fade from another
// step.
void SetRgb(SceneObject* o, engine::Color c) {
  if (auto* t = o->GetComponent<TextLabel>()) t->color = {c.r, c.g, c.b, t->color.a};
  if (auto* i = o->GetComponent<Image>()) i->color = {c.r, c.g, c.b, i->color.a};
}

// Finish asks this for routines its switch does not name; of those, only the turn gives false.
bool Fades(UIRoutine r) {
  return r == UIRoutine::FadeOverTime || r == UIRoutine::FadeBySpeed || r == UIRoutine::FadeListOverTime ||
         r == UIRoutine::FadeListBySpeed || IsContainer(r);
}

}  // namespace

void PanelAnimation::OnEnable() {
  if (playOnEnable) Play();
}

// The flag stays set after the last step has ended, so hiding the object after a complete play
// writes the end values too.
void PanelAnimation::OnDisable() {
  if (played_) Finish();
}

// Follows the Run task alone: a last step that does not wait may still be moving when this is
// already false.
bool PanelAnimation::playing() const {
  engine::Engine* e = engine::Engine::Current();
  return e && e->tasks().IsRunning(run_);
}

void PanelAnimation::Play() {
  if (!IsActiveAndEnabled()) {
    engine::LogWarning("PanelAnimation cannot play on an inactive object");
    return;
  }
  // Steps run as tasks of their own, so those of an earlier play must stop too, or they would
  // write over the start values below.
  StopAllTasks();
  // Steps are applied in order, so the later value wins: an element with fromAlpha 0 in step 0 and
  // 1 in step 2 starts at 1.
  for (const PanelAnimationStep& s : steps) {
    for (SceneObject* o : Touched(s)) {
      if (auto* r = o->GetComponent<UiRect>()) {
        if (s.fromPosition) r->anchored_position = *s.fromPosition;
        if (s.fromScale) r->local_scale = {*s.fromScale, *s.fromScale, 1};
      }
      if (s.fromColour) {
        if (auto* t = o->GetComponent<TextLabel>()) t->color = *s.fromColour;
        if (auto* i = o->GetComponent<Image>()) i->color = *s.fromColour;
      }
      // Comes after fromColour because it replaces that colour's alpha: a fromColour with alpha 1
      // and a fromAlpha of 0 start at 0.
      if (s.fromAlpha) SetAlpha(o, *s.fromAlpha);
    }
  }
  played_ = true;
  run_ = StartTask(Run());
}

void PanelAnimation::Finish() {
  // The tasks stop before the end values are written, so none of them can put back a half-way
  // value.
  StopAllTasks();
  played_ = false;
  // Going through the steps in order lets the last one decide: an element moved to x 10 and later
  // to x 0 is left at 0.
  for (const PanelAnimationStep& s : steps) {
    const std::vector<SceneObject*> objects = Touched(s);
    for (size_t i = 0; i < objects.size(); ++i) {
      UiRect* r = objects[i]->GetComponent<UiRect>();
      switch (s.routine) {
        case UIRoutine::MoveTransformOverTime:
        case UIRoutine::MoveTransformOverTimeSmoothStep:
        case UIRoutine::MoveTransformBySpeed:
          if (r) r->anchored_position = s.position;
          break;
        case UIRoutine::MoveTransformsOverTime:
        case UIRoutine::MoveTransformsBySpeed:
          // With three objects and two positions, the third object stays where it is.
          if (r && i < s.positions.size()) r->anchored_position = s.positions[i];
          break;
        case UIRoutine::ScaleOverTime:
        case UIRoutine::ScaleListOverTime:
          if (r) r->local_scale = {s.scale, s.scale, 1};
          break;
        case UIRoutine::ShiftColour:
        case UIRoutine::ShiftListColours:
          SetRgb(objects[i], s.colour);
          break;
        default:
          if (Fades(s.routine)) SetAlpha(objects[i], s.alpha);
          break;  // a turn is relative to where it began: left where it is
      }
    }
  }
}

// Returns nullopt after a warning when a single-element or container step lacks the component it
// needs, and Run then goes on to the next step. List routines are not checked: they get whatever
// GetAll found, even an empty list. The index serves only the warning.
std::optional<Task> PanelAnimation::MakeTask(const PanelAnimationStep& s, size_t index) {
  auto missing = [&](const char* what) -> std::optional<Task> {
    engine::LogWarning("PanelAnimation on " + scene_object()->Path() + ": step " + std::to_string(index) +
                       " has no " + what + "; it is skipped");
    return std::nullopt;
  };
  const auto rect = Get<UiRect>(s.target);
  const auto text = Get<TextLabel>(s.target);
  const auto image = Get<Image>(s.target);
  const auto rects = GetAll<UiRect>(s.targets);
  const auto texts = GetAll<TextLabel>(s.targets);
  const auto images = GetAll<Image>(s.targets);
  switch (s.routine) {
    case UIRoutine::MoveTransformOverTime:
      if (!rect) return missing("UI rectangle");
      return UIUtility::MoveTransformOverTime(rect, s.position, s.time);
    case UIRoutine::MoveTransformOverTimeSmoothStep:
      if (!rect) return missing("UI rectangle");
      return UIUtility::MoveTransformOverTimeSmoothStep(rect, s.position, s.time);
    case UIRoutine::MoveTransformBySpeed:
      if (!rect) return missing("UI rectangle");
      return UIUtility::MoveTransformBySpeed(rect, s.position, s.speed);
    case UIRoutine::ScaleOverTime:
      if (!rect) return missing("UI rectangle");
      return UIUtility::ScaleOverTime(rect, s.scale, s.time, s.smoothStep);
    case UIRoutine::RotateTransformOverTime:
      if (!rect) return missing("UI rectangle");
      return UIUtility::RotateTransformOverTime(rect, s.angle, s.time, s.rotateRight);
    case UIRoutine::FadeOverTime:
      if (text) return UIUtility::FadeOverTime(text, s.time, s.alpha);
      if (image) return UIUtility::FadeOverTime(image, s.time, s.alpha);
      return missing("text or image");
    case UIRoutine::FadeBySpeed:
      if (text) return UIUtility::FadeBySpeed(text, s.speed, s.alpha);
      if (image) return UIUtility::FadeBySpeed(image, s.speed, s.alpha);
      return missing("text or image");
    case UIRoutine::ShiftColour:
      if (text) return UIUtility::ShiftColour(text, s.time, s.colour);
      if (image) return UIUtility::ShiftColour(image, s.time, s.colour);
      return missing("text or image");
    case UIRoutine::FadeContainer:
      if (!rect) return missing("UI rectangle");
      return UIUtility::FadeOverTime(rect, s.time, s.alpha, s.simultaneous);
    case UIRoutine::FadeContainerBySpeed:
      if (!rect) return missing("UI rectangle");
      return UIUtility::FadeContainerBySpeed(rect, s.speed, s.alpha, s.simultaneous);
    case UIRoutine::MoveTransformsOverTime:
      return UIUtility::MoveTransformsOverTime(rects, s.positions, s.time, s.simultaneous);
    case UIRoutine::MoveTransformsBySpeed:
      return UIUtility::MoveTransformsBySpeed(rects, s.positions, s.speed, s.simultaneous);
    case UIRoutine::ScaleListOverTime:
      return UIUtility::ScaleListOverTime(rects, s.scale, s.time, s.smoothStep, s.simultaneous);
    case UIRoutine::FadeListOverTime:
      // The simultaneous flag goes to each list separately; texts and images run side by side even
      // when it is false.
      return Together(UIUtility::FadeListOverTime(texts, s.time, s.alpha, s.simultaneous),
                      UIUtility::FadeListOverTime(images, s.time, s.alpha, s.simultaneous));
    case UIRoutine::FadeListBySpeed:
      return Together(UIUtility::FadeListBySpeed(texts, s.speed, s.alpha, s.simultaneous),
                      UIUtility::FadeListBySpeed(images, s.speed, s.alpha, s.simultaneous));
    case UIRoutine::ShiftListColours:
      // The argument order differs: the text version takes colour before time, the image version
      // time before colour.
      return Together(UIUtility::ShiftListColours(texts, s.colour, s.time, s.simultaneous),
                      UIUtility::ShiftListColours(images, s.time, s.colour, s.simultaneous));
  }
  // The cases above cover the whole enum, so only a value outside it gets here.
  return missing("known routine");
}

// The texts' and the images' routines side by side; ends when both have.
Task PanelAnimation::Together(Task first, Task second) {
  // Started as its own task so that it advances while second is awaited; awaiting the two in turn
  // would hold one back until the other had ended.
  const engine::TaskHandle alongside = StartTask(std::move(first));
  co_await second;
  co_await alongside;
}

Task PanelAnimation::Run() {
  for (size_t i = 0; i < steps.size(); ++i) {
    // Made only when its turn comes, so components are looked up after the earlier waited steps
    // have ended.
    std::optional<Task> task = MakeTask(steps[i], i);
    if (!task) continue;
    const engine::TaskHandle h = StartTask(std::move(*task));
    // With wait false on step 0 and true on step 1, both start together, and step 2 starts when
    // step 1 ends, even if step 0 is still running.
    if (steps[i].wait) co_await h;
  }
}
