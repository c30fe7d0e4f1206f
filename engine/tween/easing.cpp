// The easing curves.
#include "engine/tween/easing.h"

#include <cmath>

namespace engine::tween {
namespace easing {
namespace {

// Computes eased values: each curve turns the time into a fraction p of the duration, shapes it,
// and scales the result by the change c on top of the start b. Evaluate picks the curve for an
// enum value. Nothing is kept between calls, so they may come in any order.
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// Time as a fraction 0..1 of the duration; false when there is no duration.
bool Fraction(float t, float d, float* p) {
  // Written as a negation so that a NaN duration is refused as well; p is then left unset and
  // callers must not use it.
  if (!(d > 0)) return false;
  *p = t <= 0 ? 0 : t >= d ? 1 : t / d;
  return true;
}

}  // namespace

float Linear(float t, float b, float c, float d) {
  float p;
  return Fraction(t, d, &p) ? b + c * p : b + c;
}

float InQuad(float t, float b, float c, float d) {
  float p;
  return Fraction(t, d, &p) ? b + c * p * p : b + c;
}

float OutQuad(float t, float b, float c, float d) {
  float p;
  return Fraction(t, d, &p) ? b - c * p * (p - 2) : b + c;
}

float InOutQuad(float t, float b, float c, float d) {
  float p;
  if (!Fraction(t, d, &p)) return b + c;
  // Doubling p gives each half its own 0..1 range. A quarter of the way p is 0.5 and the value b +
  // 0.125c; at three quarters it is b + 0.875c.
  p *= 2;
  if (p < 1) return b + c / 2 * p * p;
  p -= 1;
  return b - c / 2 * (p * (p - 2) - 1);
}

float InCubic(float t, float b, float c, float d) {
  float p;
  return Fraction(t, d, &p) ? b + c * p * p * p : b + c;
}

float OutCubic(float t, float b, float c, float d) {
  float p;
  if (!Fraction(t, d, &p)) return b + c;
  p -= 1;
  return b + c * (p * p * p + 1);
}

float InOutCubic(float t, float b, float c, float d) {
  float p;
  if (!Fraction(t, d, &p)) return b + c;
  p *= 2;
  if (p < 1) return b + c / 2 * p * p * p;
  // Here p runs from -1 to 0, so the cubic climbs from 1 to 2 and half of it covers the second
  // half of the change.
  p -= 2;
  return b + c / 2 * (p * p * p + 2);
}

float InSine(float t, float b, float c, float d) {
  float p;
  return Fraction(t, d, &p) ? b + c - c * std::cos(p * kPi / 2) : b + c;
}

float OutSine(float t, float b, float c, float d) {
  float p;
  return Fraction(t, d, &p) ? b + c * std::sin(p * kPi / 2) : b + c;
}

float InOutSine(float t, float b, float c, float d) {
  float p;
  return Fraction(t, d, &p) ? b - c / 2 * (std::cos(kPi * p) - 1) : b + c;
}

float OutBack(float t, float b, float c, float d) {
  float p;
  if (!Fraction(t, d, &p)) return b + c;
  p -= 1;
  // Passes the end and comes back: at half time p is -0.5 and the result is already about b +
  // 1.088c.
  return b + c * (p * p * ((kBack + 1) * p + kBack) + 1);
}

float InBack(float t, float b, float c, float d) {
  float p;
  // Mirrors OutBack by first dipping below the start, to about b - 0.088c at half time.
  return Fraction(t, d, &p) ? b + c * p * p * ((kBack + 1) * p - kBack) : b + c;
}

float OutBounce(float t, float b, float c, float d) {
  float p;
  if (!Fraction(t, d, &p)) return b + c;
  // 7.5625 is 2.75 squared, so this first parabola reaches the full change exactly at p = 1 /
  // 2.75. The later arcs are centred on their own range and lifted so that they meet at the full
  // change too.
  if (p < 1 / 2.75f) return b + c * (7.5625f * p * p);
  if (p < 2 / 2.75f) {
    p -= 1.5f / 2.75f;
    return b + c * (7.5625f * p * p + 0.75f);
  }
  if (p < 2.5f / 2.75f) {
    p -= 2.25f / 2.75f;
    return b + c * (7.5625f * p * p + 0.9375f);
  }
  p -= 2.625f / 2.75f;
  return b + c * (7.5625f * p * p + 0.984375f);
}

float OutElastic(float t, float b, float c, float d) {
  float p;
  if (!Fraction(t, d, &p)) return b + c;
  if (p == 0) return b;
  // The formula alone would miss the end by about c / 2048, because the decaying wave is not yet
  // zero at p = 1.
  if (p == 1) return b + c;
  constexpr float period = 0.3f;  // of the duration
  // A quarter period puts the sine at -1 for p = 0, which cancels c and starts the curve at b.
  constexpr float shift = period / 4;
  return b + c + c * std::exp2(-10 * p) * std::sin((p - shift) * (2 * kPi) / period);
}

}  // namespace easing

float Evaluate(Ease ease, float t, float b, float c, float d) {
  switch (ease) {
    case Ease::Linear:
      return easing::Linear(t, b, c, d);
    case Ease::InQuad:
      return easing::InQuad(t, b, c, d);
    case Ease::OutQuad:
      return easing::OutQuad(t, b, c, d);
    case Ease::InOutQuad:
      return easing::InOutQuad(t, b, c, d);
    case Ease::InCubic:
      return easing::InCubic(t, b, c, d);
    case Ease::OutCubic:
      return easing::OutCubic(t, b, c, d);
    case Ease::InOutCubic:
      return easing::InOutCubic(t, b, c, d);
    case Ease::InSine:
      return easing::InSine(t, b, c, d);
    case Ease::OutSine:
      return easing::OutSine(t, b, c, d);
    case Ease::InOutSine:
      return easing::InOutSine(t, b, c, d);
    case Ease::OutBack:
      return easing::OutBack(t, b, c, d);
    case Ease::InBack:
      return easing::InBack(t, b, c, d);
    case Ease::OutBounce:
      return easing::OutBounce(t, b, c, d);
    case Ease::OutElastic:
      return easing::OutElastic(t, b, c, d);
  }
  // Reached only by a value outside the enum, which is then treated as linear.
  return easing::Linear(t, b, c, d);
}

}  // namespace engine::tween
