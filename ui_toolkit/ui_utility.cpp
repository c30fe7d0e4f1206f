/*
 * Animates UI rectangles, texts and images with coroutines that sum frame times into a progress
 * value, write a property and wait for the next frame. Routines with a fixed duration for one
 * element do the writing and run wherever the caller starts them. By-speed routines turn a
 * distance into a duration, list routines make one task per element, and container fades build the
 * lists; these start their inner tasks on the single UIUtility object. The cached reference to
 * that object is shared, while start values and elapsed time live in each task, so two routines
 * writing the same property of one element overwrite each other.
 */
#include "ui_toolkit/ui_utility.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using engine::Color;
using engine::NextFrame;
using engine::Task;
using engine::TaskHandle;
using engine::Vec2;
using engine::Vec3;
using engine::ui::Image;
using engine::ui::TextLabel;
using engine::ui::UiRect;

// ---- the instance

namespace {

// Returned by reference so that Instance can fill the cache in place, and fill it again once the
// old object is gone.
engine::Ref<UIUtility>& Registered() {
  static engine::Ref<UIUtility> instance;
  return instance;
}

void CollectActive(engine::Scene& scene, std::vector<UIUtility*>& out) {
  for (const auto& root : scene.roots()) root->GetComponentsInChildren<UIUtility>(out);
}

}  // namespace

// Tries the cache, then a search through the engine, and creates an object last. A reference to a
// destroyed object tests false, so the next call searches again instead of handing out a dead
// pointer.
UIUtility* UIUtility::Instance() {
  // Keeps two threads from both finding the cache empty and creating an object each. Being
  // recursive, it also lets the same thread come back in while it holds the lock.
  static std::recursive_mutex objLock;
  std::lock_guard<std::recursive_mutex> hold(objLock);
  engine::Engine* e = engine::Engine::Current();
  if (!e) return nullptr;
  engine::Ref<UIUtility>& instance = Registered();
  if (!instance) instance = e->FindComponent<UIUtility>();
  // The count is taken on each call, even when the cache is filled, and covers both the active and
  // the persistent scene. With two or more instances present, nothing new is created.
  std::vector<UIUtility*> found;
  CollectActive(e->active_scene(), found);
  CollectActive(e->persistent_scene(), found);
  if (found.size() > 1) return instance.get();
  if (!instance) {
    engine::SceneObject* object =
        e->active_scene().CreateRoot(std::string("[Singleton] ") + std::string(kTypeName));
    instance = object->AddComponent<UIUtility>();
    // The object must outlive a scene change, because the inner tasks of by-speed, list and
    // container routines run on it.
    object->DontDestroyOnLoad();
  }
  return instance.get();
}

// ---- shared steps

namespace {

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// Progress through a duration; a zero or negative duration never reaches here.
float Progress(float elapsed, float duration) { return Clamp01(elapsed / duration); }
// Game time, so at time scale 0 the elapsed time stops growing and a running loop keeps writing
// the same value.
float FrameStep() { return engine::GetTime().delta_time; }
Vec2 Lerp2(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

// Called before the first read and again after each wait, because the element can be destroyed
// between two frames. A false result means the caller must end without touching the element.
template <class T>
bool Present(const engine::Ref<T>& element, const char* routine) {
  if (element) return true;
  engine::LogError(std::string("UIUtility.") + routine +
                   ": the element is missing or was destroyed; the routine ends");
  return false;
}

// Callers divide by the speed, so this must pass first. NaN is refused as well, since it compares
// false with 0.
bool SpeedUsable(float speed, const char* routine) {
  if (speed > 0) return true;
  engine::LogError(std::string("UIUtility.") + routine + ": the speed must be above 0 (got " +
                   std::to_string(speed) + "); the routine ends");
  return false;
}

// Starts a routine on the UIUtility behaviour; an empty handle (nothing to wait for) when none runs.
TaskHandle StartOnUtility(Task task, const char* routine) {
  UIUtility* utility = UIUtility::Instance();
  if (!utility) {
    engine::LogError(std::string("UIUtility.") + routine + ": no engine runs, so nothing is animated");
    return {};
  }
  return utility->StartTask(std::move(task));
}

Task WaitFrames(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

// The elapsed time starts at 0, so the first step writes the start position. With a duration of
// 0.1 and frames of 0.04, it writes progress 0, 0.4 and 0.8; then elapsed is 0.12, the loop ends
// and the exact target is written.
Task Move(UIUtility::Rect r, Vec2 target, float duration, bool smooth, const char* name) {
  if (!Present(r, name)) co_return;
  // Read once and kept. Each step is computed from this fixed start, so rounding does not build up
  // and position changes made by other code are overwritten.
  const Vec2 start = r->anchored_position;
  float elapsed = 0;
  // A duration of 0 or less skips the loop, which also keeps Progress from dividing by zero.
  while (elapsed < duration) {
    if (!Present(r, name)) co_return;
    const float t = Progress(elapsed, duration);
    if (smooth) {
      // Smooth step has zero slope at both ends: t 0.25 gives 0.15625, 0.5 gives 0.5, and 0.75
      // gives 0.84375.
      const float s = t * t * (3.0f - 2.0f * t);
      r->anchored_position = target * s + start * (1.0f - s);
    } else {
      r->anchored_position = Lerp2(start, target, t);
    }
    elapsed += FrameStep();
    co_await NextFrame{};
  }
  if (!Present(r, name)) co_return;
  // The loop ends without having written progress 1, so the end value needs its own write.
  r->anchored_position = target;
  co_await NextFrame{};
}

// Only alpha is animated. Fading from 1 to 0 over 2 seconds, the step at 0.5 seconds has progress
// 0.25 and writes alpha 0.75.
template <class G>
Task Fade(engine::Ref<G> g, float duration, float target_alpha, const char* name) {
  if (!Present(g, name)) co_return;
  const float start = g->color.a;
  float elapsed = 0;
  while (elapsed < duration) {
    if (!Present(g, name)) co_return;
    Color c = g->color;  // r, g, b as they are now, so other routines may change them
    c.a = start + (target_alpha - start) * Progress(elapsed, duration);
    g->color = c;
    elapsed += FrameStep();
    co_await NextFrame{};
  }
  if (!Present(g, name)) co_return;
  g->color.a = target_alpha;
  co_await NextFrame{};
}

template <class G>
Task FadeSpeed(engine::Ref<G> g, float speed, float target_alpha, int frames_after, const char* name) {
  if (!Present(g, name) || !SpeedUsable(speed, name)) co_return;
  // The time is fixed from the alpha found now: from 1 to 0.25 at speed 0.5 gives 0.75 / 0.5 = 1.5
  // seconds. An element already at the target gets 0 seconds, and Fade then writes the end value
  // at once.
  const float duration = std::fabs(g->color.a - target_alpha) / speed;
  // Fade gets its own routine name, so an element lost during the fade is logged under
  // FadeOverTime, while a failed start is logged under the name of the caller.
  co_await StartOnUtility(Fade(g, duration, target_alpha, "FadeOverTime"), name);
  co_await WaitFrames(frames_after);
}

template <class G>
Task Shift(engine::Ref<G> g, float duration, Color target, const char* name) {
  if (!Present(g, name)) co_return;
  // The r, g and b read here stay the start for the whole shift. Alpha is read afresh in the loop
  // so that a fade can run on the same element at the same time.
  Color start = g->color;
  float elapsed = 0;
  while (elapsed < duration) {
    if (!Present(g, name)) co_return;
    // Both ends take the element's alpha of this step, so only r, g, b move.
    start.a = target.a = g->color.a;
    g->color = engine::Lerp(start, target, Progress(elapsed, duration));
    elapsed += FrameStep();
    co_await NextFrame{};
  }
  if (!Present(g, name)) co_return;
  g->color = target;
  co_await NextFrame{};
}

// Makes the routine of element i, or nothing (logged) when its entry is missing.
using ElementRoutine = std::function<std::optional<Task>(size_t)>;

// Runs one task per element. The callback is asked for element i only when its turn comes, so with
// three elements and two targets the first two still run before the missing third entry ends the
// list. A destroyed element ends just its own routine, and the list goes on.
Task RunList(size_t count, ElementRoutine element, bool simultaneous, int frames_after, const char* name) {
  if (simultaneous) {
    // Stays empty when the list is empty, which leaves nothing to wait for.
    TaskHandle last;
    for (size_t i = 0; i < count; ++i) {
      std::optional<Task> task = element(i);
      // Tasks already started keep running on the UIUtility object; only this runner ends, without
      // waiting for them or for the closing frames.
      if (!task) co_return;
      last = StartOnUtility(std::move(*task), name);
    }
    // Waits for the last element in the list, not the slowest. By-speed tasks differ in length:
    // fading alphas 1 and 0.2 to 0 at speed 1 takes about 1 second and 0.2 seconds, so the first
    // is still fading when this wait ends.
    co_await last;
  } else {
    for (size_t i = 0; i < count; ++i) {
      std::optional<Task> task = element(i);
      if (!task) co_return;
      co_await StartOnUtility(std::move(*task), name);
    }
  }
  co_await WaitFrames(frames_after);
}

// Returns the empty optional so that a callback can log and report the gap in one return
// statement.
std::optional<Task> MissingEntry(const char* name, const char* what, size_t i) {
  engine::LogError(std::string("UIUtility.") + name + ": no " + what + " for element " + std::to_string(i) +
                   "; the routine ends");
  return std::nullopt;
}

// Shifts start together in both modes; only the simultaneous form waits for the last one.
Task RunShifts(size_t count, ElementRoutine element, bool simultaneous, const char* name) {
  // Handles are overwritten as the shifts start, so only the last one can be waited for. Without
  // the simultaneous flag, the runner ends a frame later while the shifts carry on.
  TaskHandle last;
  for (size_t i = 0; i < count; ++i) {
    std::optional<Task> task = element(i);
    if (!task) co_return;
    last = StartOnUtility(std::move(*task), name);
  }
  if (simultaneous) co_await last;
  co_await NextFrame{};
}

// The container's own graphic first, then every one in its subtree (itself included).
template <class G>
std::vector<engine::Ref<G>> ContainerGraphics(const UIUtility::Rect& container) {
  std::vector<engine::Ref<G>> out;
  engine::SceneObject* object = container->scene_object();
  // Without a scene object both lists come out empty, and the container fade ends after its few
  // closing frames.
  if (!object) return out;
  if (G* own = object->GetComponent<G>()) out.emplace_back(own);
  std::vector<G*> below;
  object->GetComponentsInChildren<G>(below);
  // Raw pointers become references here, because the fades use them over many frames and must
  // notice when an element is destroyed.
  for (G* g : below) out.emplace_back(g);
  return out;
}

using ListFade = Task (*)(std::vector<UIUtility::Text>, float, float, bool);
using ImageListFade = Task (*)(std::vector<UIUtility::Img>, float, float, bool);

// The meaning of amount depends on the two functions passed in: seconds for FadeListOverTime,
// alpha per second for FadeListBySpeed. The container is needed only to collect its graphics and
// is not checked again afterwards.
Task FadeContainer(UIUtility::Rect container, float amount, float target_alpha, bool simultaneous,
                   ListFade texts_fade, ImageListFade images_fade, const char* name) {
  if (!Present(container, name)) co_return;
  std::vector<UIUtility::Text> texts = ContainerGraphics<TextLabel>(container);
  std::vector<UIUtility::Img> images = ContainerGraphics<Image>(container);
  if (simultaneous) {
    // The longer list is the one waited for.
    if (images.size() >= texts.size()) {
      // The handle is dropped on purpose: this list runs beside the other one, and only the longer
      // list holds up the end.
      StartOnUtility(texts_fade(std::move(texts), amount, target_alpha, true), name);
      co_await StartOnUtility(images_fade(std::move(images), amount, target_alpha, true), name);
    } else {
      StartOnUtility(images_fade(std::move(images), amount, target_alpha, true), name);
      co_await StartOnUtility(texts_fade(std::move(texts), amount, target_alpha, true), name);
    }
  } else {
    // One after another applies to the lists too: images start only after the last text is done.
    // Four entries of 0.5 seconds each take about 2 seconds in total.
    co_await StartOnUtility(texts_fade(std::move(texts), amount, target_alpha, false), name);
    co_await StartOnUtility(images_fade(std::move(images), amount, target_alpha, false), name);
  }
  co_await NextFrame{};
}

}  // namespace

// ---- single elements

Task UIUtility::MoveTransformOverTime(Rect _rTransform, Vec2 _target, float _travelTime) {
  // Hands back the task of Move directly, so the caller steps it and no UIUtility object is
  // needed.
  return Move(std::move(_rTransform), _target, _travelTime, false, "MoveTransformOverTime");
}

Task UIUtility::MoveTransformOverTimeSmoothStep(Rect _rTransform, Vec2 _target, float _travelTime) {
  return Move(std::move(_rTransform), _target, _travelTime, true, "MoveTransformOverTimeSmoothStep");
}

Task UIUtility::MoveTransformBySpeed(Rect _rTransform, Vec2 _target, float _speed) {
  constexpr const char* kName = "MoveTransformBySpeed";
  // Both checks come before the first read of the element and the division by speed.
  if (!Present(_rTransform, kName) || !SpeedUsable(_speed, kName)) co_return;
  const Vec2 d = _target - _rTransform->anchored_position;
  // Straight-line distance over speed: from (0, 0) to (30, 40) at speed 100 is 50 / 100 = 0.5
  // seconds.
  const float duration = std::sqrt(d.x * d.x + d.y * d.y) / _speed;
  co_await StartOnUtility(MoveTransformOverTime(_rTransform, _target, duration), kName);
}

Task UIUtility::ScaleOverTime(Rect _rTransform, float _targetScale, float _scaleTime, bool _isSmoothStep) {
  // Writes only while the element exists; time goes on either way.
  const Vec3 end{_targetScale, _targetScale, 1.0f};
  const Vec3 start = _rTransform ? _rTransform->local_scale : Vec3{1, 1, 1};
  float elapsed = 0;
  while (elapsed < _scaleTime) {
    const float t = Progress(elapsed, _scaleTime);
    if (_rTransform) {
      if (_isSmoothStep) {
        const float e = t * t * (3.0f - 2.0f * t);
        // Blends from the x scale alone, so a start of (2, 1, 1) becomes (2, 2, 1) at the first
        // step. Going from 2 to 4, the halfway step gives 3.
        const float s = start.x * (1.0f - e) + _targetScale * e;
        _rTransform->local_scale = {s, s, 1.0f};
      } else {
        _rTransform->local_scale = engine::Lerp(start, end, t);
      }
    }
    elapsed += FrameStep();
    co_await NextFrame{};
  }
  if (_rTransform) _rTransform->local_scale = end;
  co_await NextFrame{};
}

Task UIUtility::RotateTransformOverTime(Rect _rTransform, float _angle, float _rotationTime,
                                        bool _isRotatingRight) {
  constexpr const char* kName = "RotateTransformOverTime";
  if (!Present(_rTransform, kName)) co_return;
  // Both orientations are fixed before the loop, and each step blends between them instead of
  // adding a small turn to the last one.
  const engine::Quat start = _rTransform->rotation();
  Vec3 euler = start.ToEuler();
  // The full angle sets the end orientation, not the path. Since the blend takes the shorter arc,
  // an angle of 270 degrees turns 90 degrees the other way.
  euler.z += _isRotatingRight ? _angle : -_angle;
  const engine::Quat target = engine::Quat::Euler(euler);
  float elapsed = 0;
  while (elapsed < _rotationTime) {
    if (!Present(_rTransform, kName)) co_return;
    _rTransform->SetRotation(engine::Slerp(start, target, Progress(elapsed, _rotationTime)));
    elapsed += FrameStep();
    co_await NextFrame{};
  }
  if (!Present(_rTransform, kName)) co_return;
  _rTransform->SetRotation(target);
  co_await NextFrame{};
}

Task UIUtility::FadeOverTime(Text _text, float _fadeTime, float _targetAlpha) {
  return Fade(std::move(_text), _fadeTime, _targetAlpha, "FadeOverTime");
}

Task UIUtility::FadeOverTime(Img _image, float _fadeTime, float _targetAlpha) {
  return Fade(std::move(_image), _fadeTime, _targetAlpha, "FadeOverTime");
}

Task UIUtility::FadeBySpeed(Text _text, float _fadeSpeed, float _targetAlpha) {
  // The 1 is the closing frame count; the image form passes 0 and so ends as soon as its inner
  // fade does.
  return FadeSpeed(std::move(_text), _fadeSpeed, _targetAlpha, 1, "FadeBySpeed");
}

Task UIUtility::FadeBySpeed(Img _image, float _fadeSpeed, float _targetAlpha) {
  return FadeSpeed(std::move(_image), _fadeSpeed, _targetAlpha, 0, "FadeBySpeed");
}

Task UIUtility::ShiftColour(Text _text, float _shiftTime, Color _targetColour) {
  return Shift(std::move(_text), _shiftTime, _targetColour, "ShiftColour");
}

Task UIUtility::ShiftColour(Img _image, float _shiftTime, Color _targetColour) {
  return Shift(std::move(_image), _shiftTime, _targetColour, "ShiftColour");
}

// Works at once and without a task. Entries are written in order, so positions set before a
// missing target or element stay changed.
void UIUtility::SetTransformListPositions(const std::vector<Rect>& _rTransforms,
                                          const std::vector<Vec2>& _targets) {
  constexpr const char* kName = "SetTransformListPositions";
  for (size_t i = 0; i < _rTransforms.size(); ++i) {
    if (i >= _targets.size()) {
      // Called for its log message; the empty optional has no use here.
      MissingEntry(kName, "target", i);
      return;
    }
    if (!Present(_rTransforms[i], kName)) return;
    _rTransforms[i]->anchored_position = _targets[i];
  }
}

// ---- lists

Task UIUtility::MoveTransformsOverTime(std::vector<Rect> _rTransforms, std::vector<Vec2> _targets,
                                       float _travelTime, bool _isSimultaneous) {
  constexpr const char* kName = "MoveTransformsOverTime";
  // The size must be read before the vector is moved into the callback, as it can no longer be
  // relied on after that. The list routines below do the same.
  const size_t n = _rTransforms.size();
  return RunList(
      n,
      [rs = std::move(_rTransforms), ts = std::move(_targets), _travelTime](size_t i) -> std::optional<Task> {
        if (i >= ts.size()) return MissingEntry(kName, "target", i);
        return MoveTransformOverTime(rs[i], ts[i], _travelTime);
      },
      _isSimultaneous, 0, kName);
}

Task UIUtility::MoveTransformsBySpeed(std::vector<Rect> _rTransforms, std::vector<Vec2> _targets,
                                      float _speed, bool _isSimultaneous) {
  constexpr const char* kName = "MoveTransformsBySpeed";
  const size_t n = _rTransforms.size();
  return RunList(
      n,
      [rs = std::move(_rTransforms), ts = std::move(_targets), _speed](size_t i) -> std::optional<Task> {
        if (i >= ts.size()) return MissingEntry(kName, "target", i);
        // Each element gets its own duration from its own distance, so elements started together
        // can arrive at different times.
        return MoveTransformBySpeed(rs[i], ts[i], _speed);
      },
      _isSimultaneous, 0, kName);
}

Task UIUtility::ScaleListOverTime(std::vector<Rect> _rTransforms, float _targetScale, float _scaleTime,
                                  bool _isSmoothStep, bool _isSimultaneous) {
  const size_t n = _rTransforms.size();
  return RunList(
      n,
      [rs = std::move(_rTransforms), _targetScale, _scaleTime, _isSmoothStep](size_t i)
          -> std::optional<Task> { return ScaleOverTime(rs[i], _targetScale, _scaleTime, _isSmoothStep); },
      _isSimultaneous, 1, "ScaleListOverTime");
}

Task UIUtility::FadeListOverTime(std::vector<Text> _textList, float _fadeTime, float _targetAlpha,
                                 bool _isSimultaneous) {
  const size_t n = _textList.size();
  return RunList(
      n,
      [ts = std::move(_textList), _fadeTime, _targetAlpha](size_t i) -> std::optional<Task> {
        return FadeOverTime(ts[i], _fadeTime, _targetAlpha);
      },
      _isSimultaneous, 0, "FadeListOverTime");
}

Task UIUtility::FadeListOverTime(std::vector<Img> _images, float _fadeTime, float _targetAlpha,
                                 bool _isSimultaneous) {
  const size_t n = _images.size();
  return RunList(
      n,
      [is = std::move(_images), _fadeTime, _targetAlpha](size_t i) -> std::optional<Task> {
        return FadeOverTime(is[i], _fadeTime, _targetAlpha);
      },
      _isSimultaneous, 1, "FadeListOverTime");
}

Task UIUtility::FadeListBySpeed(std::vector<Text> _textList, float _fadeSpeed, float _targetAlpha,
                                bool _isSimultaneous) {
  const size_t n = _textList.size();
  return RunList(
      n,
      [ts = std::move(_textList), _fadeSpeed, _targetAlpha](size_t i) -> std::optional<Task> {
        // This runs two levels of tasks on the UIUtility object: FadeBySpeed for the element, and
        // the Fade it starts and waits for.
        return FadeBySpeed(ts[i], _fadeSpeed, _targetAlpha);
      },
      _isSimultaneous, 1, "FadeListBySpeed");
}

Task UIUtility::FadeListBySpeed(std::vector<Img> _images, float _fadeSpeed, float _targetAlpha,
                                bool _isSimultaneous) {
  const size_t n = _images.size();
  return RunList(
      n,
      [is = std::move(_images), _fadeSpeed, _targetAlpha](size_t i) -> std::optional<Task> {
        return FadeBySpeed(is[i], _fadeSpeed, _targetAlpha);
      },
      _isSimultaneous, 1, "FadeListBySpeed");
}

Task UIUtility::ShiftListColours(std::vector<Text> _textList, Color _targetColour, float _shiftTime,
                                 bool _isSimultaneous) {
  const size_t n = _textList.size();
  return RunShifts(
      n,
      [ts = std::move(_textList), _targetColour, _shiftTime](size_t i) -> std::optional<Task> {
        return ShiftColour(ts[i], _shiftTime, _targetColour);
      },
      _isSimultaneous, "ShiftListColours");
}

// Colours are matched to texts by index. Extra colours are ignored, and a missing one ends the
// runner while shifts already started go on.
Task UIUtility::ShiftListColours(std::vector<Text> _textList, std::vector<Color> _targetColour,
                                 float _shiftTime, bool _isSimultaneous) {
  constexpr const char* kName = "ShiftListColours";
  const size_t n = _textList.size();
  return RunShifts(
      n,
      [ts = std::move(_textList), cs = std::move(_targetColour),
       _shiftTime](size_t i) -> std::optional<Task> {
        if (i >= cs.size()) return MissingEntry(kName, "colour", i);
        return ShiftColour(ts[i], _shiftTime, cs[i]);
      },
      _isSimultaneous, kName);
}

// Takes the time before the colour, the reverse of the text forms.
Task UIUtility::ShiftListColours(std::vector<Img> _images, float _shiftTime, Color _targetColour,
                                 bool _isSimultaneous) {
  const size_t n = _images.size();
  return RunShifts(
      n,
      [is = std::move(_images), _targetColour, _shiftTime](size_t i) -> std::optional<Task> {
        return ShiftColour(is[i], _shiftTime, _targetColour);
      },
      _isSimultaneous, "ShiftListColours");
}

// ---- containers

Task UIUtility::FadeOverTime(Rect _rTransform, float _fadeTime, float _targetAlpha, bool _isSimultaneous) {
  // The casts choose the text and the image overload, since the plain function name would be
  // ambiguous. Both list functions must keep the same parameter order for this to work.
  return FadeContainer(std::move(_rTransform), _fadeTime, _targetAlpha, _isSimultaneous,
                       static_cast<ListFade>(&UIUtility::FadeListOverTime),
                       static_cast<ImageListFade>(&UIUtility::FadeListOverTime), "FadeOverTime");
}

Task UIUtility::FadeContainerBySpeed(Rect _rTransform, float _fadeSpeed, float _targetAlpha,
                                     bool _isSimultaneous) {
  // Each graphic gets a duration from its own alpha, so with mixed alphas the fades last for
  // different times.
  return FadeContainer(std::move(_rTransform), _fadeSpeed, _targetAlpha, _isSimultaneous,
                       static_cast<ListFade>(&UIUtility::FadeListBySpeed),
                       static_cast<ImageListFade>(&UIUtility::FadeListBySpeed), "FadeContainerBySpeed");
}
