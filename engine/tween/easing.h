// Easing curves for tweens, as pure functions of (t, start, change, duration): the value
// at time t of a move from `start` to `start + change` that takes `duration`. Times
// outside 0..duration are clamped; a duration of 0 or less gives the end value.
#pragma once

#include <utility>

#include "engine/scene_file/reflect.h"

namespace engine::tween {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack,
  InBack,
  OutBounce,
  OutElastic
};

namespace easing {
float Linear(float t, float b, float c, float d);
float InQuad(float t, float b, float c, float d);
float OutQuad(float t, float b, float c, float d);
float InOutQuad(float t, float b, float c, float d);
float InCubic(float t, float b, float c, float d);
float OutCubic(float t, float b, float c, float d);
float InOutCubic(float t, float b, float c, float d);
float InSine(float t, float b, float c, float d);
float OutSine(float t, float b, float c, float d);
float InOutSine(float t, float b, float c, float d);
float OutBack(float t, float b, float c, float d);
float InBack(float t, float b, float c, float d);
float OutBounce(float t, float b, float c, float d);
float OutElastic(float t, float b, float c, float d);
}  // namespace easing

float Evaluate(Ease ease, float t, float b, float c, float d);

}  // namespace engine::tween

namespace engine::scene_file {
template <>
struct EnumNames<tween::Ease> {
  static constexpr std::pair<tween::Ease, const char*> kNames[] = {
      {tween::Ease::Linear, "Linear"},         {tween::Ease::InQuad, "InQuad"},
      {tween::Ease::OutQuad, "OutQuad"},       {tween::Ease::InOutQuad, "InOutQuad"},
      {tween::Ease::InCubic, "InCubic"},       {tween::Ease::OutCubic, "OutCubic"},
      {tween::Ease::InOutCubic, "InOutCubic"}, {tween::Ease::InSine, "InSine"},
      {tween::Ease::OutSine, "OutSine"},       {tween::Ease::InOutSine, "InOutSine"},
      {tween::Ease::OutBack, "OutBack"},       {tween::Ease::InBack, "InBack"},
      {tween::Ease::OutBounce, "OutBounce"},   {tween::Ease::OutElastic, "OutElastic"}};
};
}  // namespace engine::scene_file
