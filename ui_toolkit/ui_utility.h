// UIUtility: small frame-stepped animations of UI elements. It moves, scales and rotates a
// UI rectangle, fades the alpha of texts and images, shifts their colour, and does any of
// these for a list of elements or for every text and image inside a container, one after
// another or all at once.
//
// Every routine but SetTransformListPositions returns a stepped task; the caller starts it
// on a behaviour of its choice and may wait for it. Nothing happens before the task's first
// step: start values are read then, not when the routine is called. Each step writes one
// value and waits a frame, in game time (scaled: everything stands still at time scale 0).
// After the end value a routine waits a fixed number of frames before it ends:
//
//   MoveTransformOverTime, MoveTransformOverTimeSmoothStep, ScaleOverTime,
//   RotateTransformOverTime, FadeOverTime, ShiftColour        1 frame after the end value
//   MoveTransformBySpeed, FadeBySpeed (image)                 0 frames after the inner fade/move
//   FadeBySpeed (text)                                        1 frame after the inner fade
//   MoveTransformsOverTime, MoveTransformsBySpeed,
//   FadeListOverTime (texts)                                  0 frames after the last element
//   ScaleListOverTime, FadeListOverTime (images),
//   FadeListBySpeed, ShiftListColours, container fades        1 frame after the last element
//
// Routines that run other routines start those on the UIUtility behaviour, so they carry on
// even when the caller's behaviour stops, and stop when the UIUtility object is destroyed.
// Durations of 0 or less write the end value at the first step. An element destroyed while
// its routine runs ends the routine with an error, except for the scale routine, which skips
// its writes and keeps time. Lists of targets or colours shorter than the element list end
// the routine with an error at the first missing entry. Speeds must be above 0: a by-speed
// routine given another speed logs an error and ends without touching the element.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

class UIUtility : public engine::Behaviour {
  SW_COMPONENT(UIUtility)

  using Rect = engine::Ref<engine::ui::UiRect>;
  using Text = engine::Ref<engine::ui::TextLabel>;
  using Img = engine::Ref<engine::ui::Image>;
  using Vec2 = engine::Vec2;
  using Color = engine::Color;
  using Task = engine::Task;

  // The single instance: a UIUtility placed in a loaded scene, else a new persistent object
  // "[Singleton] UIUtility". Null only when no engine runs.
  static UIUtility* Instance();

  // ---- single elements (times in seconds, speeds in units or alpha per second)
  static Task MoveTransformOverTime(Rect _rTransform, Vec2 _target, float _travelTime);
  // Eased in and out: t' = 3t^2 - 2t^3.
  static Task MoveTransformOverTimeSmoothStep(Rect _rTransform, Vec2 _target, float _travelTime);
  static Task MoveTransformBySpeed(Rect _rTransform, Vec2 _target, float _speed);
  // Linear: the whole scale to (s, s, 1); smooth step: from the x scale, uniformly in x and y.
  static Task ScaleOverTime(Rect _rTransform, float _targetScale, float _scaleTime, bool _isSmoothStep);
  // Turns about z by `_angle` degrees (added when rotating right, else taken off), along the
  // shorter arc between the start and the end orientation.
  static Task RotateTransformOverTime(Rect _rTransform, float _angle, float _rotationTime,
                                      bool _isRotatingRight);
  static Task FadeOverTime(Text _text, float _fadeTime, float _targetAlpha);
  static Task FadeOverTime(Img _image, float _fadeTime, float _targetAlpha);
  static Task FadeBySpeed(Text _text, float _fadeSpeed, float _targetAlpha);
  static Task FadeBySpeed(Img _image, float _fadeSpeed, float _targetAlpha);
  // Shifts r, g, b and keeps the element's alpha as it is at each step.
  static Task ShiftColour(Text _text, float _shiftTime, Color _targetColour);
  static Task ShiftColour(Img _image, float _shiftTime, Color _targetColour);

  // At once: element i goes to entry i.
  static void SetTransformListPositions(const std::vector<Rect>& _rTransforms,
                                        const std::vector<Vec2>& _targets);

  // ---- lists: one after another, or all started in one step (waiting for the last one)
  static Task MoveTransformsOverTime(std::vector<Rect> _rTransforms, std::vector<Vec2> _targets,
                                     float _travelTime, bool _isSimultaneous);
  static Task MoveTransformsBySpeed(std::vector<Rect> _rTransforms, std::vector<Vec2> _targets, float _speed,
                                    bool _isSimultaneous);
  static Task ScaleListOverTime(std::vector<Rect> _rTransforms, float _targetScale, float _scaleTime,
                                bool _isSmoothStep, bool _isSimultaneous);
  static Task FadeListOverTime(std::vector<Text> _textList, float _fadeTime, float _targetAlpha,
                               bool _isSimultaneous);
  static Task FadeListOverTime(std::vector<Img> _images, float _fadeTime, float _targetAlpha,
                               bool _isSimultaneous);
  static Task FadeListBySpeed(std::vector<Text> _textList, float _fadeSpeed, float _targetAlpha,
                              bool _isSimultaneous);
  static Task FadeListBySpeed(std::vector<Img> _images, float _fadeSpeed, float _targetAlpha,
                              bool _isSimultaneous);
  // Colour shifts always start together; only the simultaneous form waits for the last one.
  static Task ShiftListColours(std::vector<Text> _textList, Color _targetColour, float _shiftTime,
                               bool _isSimultaneous);
  static Task ShiftListColours(std::vector<Text> _textList, std::vector<Color> _targetColour,
                               float _shiftTime, bool _isSimultaneous);
  static Task ShiftListColours(std::vector<Img> _images, float _shiftTime, Color _targetColour,
                               bool _isSimultaneous);

  // ---- containers: the container's own text and image (listed twice: once on their own and
  // once as part of the subtree) and every text and image below it
  static Task FadeOverTime(Rect _rTransform, float _fadeTime, float _targetAlpha, bool _isSimultaneous);
  static Task FadeContainerBySpeed(Rect _rTransform, float _fadeSpeed, float _targetAlpha,
                                   bool _isSimultaneous);

  template <class V>
  void Fields(V&) {}  // none: each routine keeps its own state in its task
};

// Registers the UI animation components for scene files.
void RegisterUiAnimationTypes();
