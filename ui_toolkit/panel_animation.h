// PanelAnimation: plays UIUtility routines, set up in scene data, each time its object is
// shown (or when told to Play). A step names a routine, its elements and its values; steps
// run in order, and a step that does not wait lets the next one start with it.
//
//   {"type": "PanelAnimation", "steps": [
//     {"routine": "MoveTransformOverTimeSmoothStep", "target": "/UI/Welcome/Box",
//      "fromPosition": [0, 420], "position": [0, 0], "time": 0.35},
//     {"routine": "FadeListOverTime", "targets": ["/UI/Welcome/Box/Title", "/UI/Welcome/Box/Body"],
//      "fromAlpha": 0, "alpha": 1, "time": 0.25}]}
//
// "from" values are written when playing begins, before the first step runs, so nothing shows
// its final look first; without them a routine starts from what the element shows. When the
// object is hidden mid-way, every element is set to its step's end value, so the next showing
// never starts from a half-done look.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene_file/reflect.h"

enum class UIRoutine {
  MoveTransformOverTime,
  MoveTransformOverTimeSmoothStep,
  MoveTransformBySpeed,
  ScaleOverTime,
  RotateTransformOverTime,
  FadeOverTime,  // the target's text, else its image
  FadeBySpeed,
  ShiftColour,
  FadeContainer,  // every text and image in the target
  FadeContainerBySpeed,
  MoveTransformsOverTime,
  MoveTransformsBySpeed,
  ScaleListOverTime,
  FadeListOverTime,  // the targets' texts, and their images alongside
  FadeListBySpeed,
  ShiftListColours,
};

struct PanelAnimationStep {
  UIRoutine routine = UIRoutine::ScaleOverTime;
  engine::Ref<engine::SceneObject> target;                // single-element and container routines
  std::vector<engine::Ref<engine::SceneObject>> targets;  // list routines
  std::optional<engine::Vec2> fromPosition;
  std::optional<float> fromScale;
  std::optional<float> fromAlpha;
  std::optional<engine::Color> fromColour;
  engine::Vec2 position{};              // move target (one element)
  std::vector<engine::Vec2> positions;  // move targets (element i to entry i)
  float scale = 1;
  float alpha = 1;
  engine::Color colour = engine::Color::White();
  float angle = 0;  // degrees
  bool rotateRight = true;
  float time = 0.3f;   // seconds
  float speed = 1000;  // by-speed routines: units or alpha per second
  bool smoothStep = false;
  bool simultaneous = true;
  bool wait = true;  // the next step starts when this one has ended

  template <class V>
  void Fields(V& v) {
    v("routine", routine);
    v("target", target);
    v("targets", targets);
    v("fromPosition", fromPosition);
    v("fromScale", fromScale);
    v("fromAlpha", fromAlpha);
    v("fromColour", fromColour);
    v("position", position);
    v("positions", positions);
    v("scale", scale);
    v("alpha", alpha);
    v("colour", colour);
    v("angle", angle);
    v("rotateRight", rotateRight);
    v("time", time);
    v("speed", speed);
    v("smoothStep", smoothStep);
    v("simultaneous", simultaneous);
    v("wait", wait);
  }
};

class PanelAnimation : public engine::Behaviour {
  SW_COMPONENT(PanelAnimation)

  std::vector<PanelAnimationStep> steps;
  bool playOnEnable = true;

  void OnEnable() override;
  void OnDisable() override;

  // Starts the steps from the beginning (a running play is stopped first).
  void Play();
  // Stops playing and sets every element to its end value.
  void Finish();
  bool playing() const;

  template <class V>
  void Fields(V& v) {
    v("steps", steps);
    v("playOnEnable", playOnEnable);
  }

 private:
  engine::Task Run();
  std::optional<engine::Task> MakeTask(const PanelAnimationStep& step, size_t index);
  engine::Task Together(engine::Task first, engine::Task second);
  engine::TaskHandle run_;
  bool played_ = false;
};

namespace engine::scene_file {
template <>
struct EnumNames<UIRoutine> {
  static constexpr std::pair<UIRoutine, const char*> kNames[] = {
      {UIRoutine::MoveTransformOverTime, "MoveTransformOverTime"},
      {UIRoutine::MoveTransformOverTimeSmoothStep, "MoveTransformOverTimeSmoothStep"},
      {UIRoutine::MoveTransformBySpeed, "MoveTransformBySpeed"},
      {UIRoutine::ScaleOverTime, "ScaleOverTime"},
      {UIRoutine::RotateTransformOverTime, "RotateTransformOverTime"},
      {UIRoutine::FadeOverTime, "FadeOverTime"},
      {UIRoutine::FadeBySpeed, "FadeBySpeed"},
      {UIRoutine::ShiftColour, "ShiftColour"},
      {UIRoutine::FadeContainer, "FadeContainer"},
      {UIRoutine::FadeContainerBySpeed, "FadeContainerBySpeed"},
      {UIRoutine::MoveTransformsOverTime, "MoveTransformsOverTime"},
      {UIRoutine::MoveTransformsBySpeed, "MoveTransformsBySpeed"},
      {UIRoutine::ScaleListOverTime, "ScaleListOverTime"},
      {UIRoutine::FadeListOverTime, "FadeListOverTime"},
      {UIRoutine::FadeListBySpeed, "FadeListBySpeed"},
      {UIRoutine::ShiftListColours, "ShiftListColours"}};
};
}  // namespace engine::scene_file
