#include "analytics/decimal_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace analytics {
namespace {

constexpr DecimalMantissa Pow10(int n) {
  DecimalMantissa p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}
constexpr DecimalMantissa kLimit = Pow10(28) * 10;  // beyond any mantissa we keep (about 29 digits)

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<DecimalNumber> DecimalNumber::Parse(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  text = text.substr(b, e - b);
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  DecimalMantissa mantissa = 0;
  int scale = 0;    // digits kept after the point
  int dropped = 0;  // integer digits not kept (too many significant digits)
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    digits = true;
    // Admits a digit while the mantissa is below 10^28, so it ends below 10^29, well inside 128
    // bits. Later fraction digits are discarded; later integer digits are only counted and return
    // as powers of ten.
    if (mantissa < kLimit / 10) {
      mantissa = mantissa * 10 + (c - '0');
      if (point) ++scale;
    } else if (!point) {
      ++dropped;  // keeps the magnitude; the digit itself is below our precision
    }
  }
  if (!digits) return std::nullopt;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
    if (i >= text.size()) return std::nullopt;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // The cap keeps the exponent from overflowing and bounds the scaling loops below.
      if (exponent > 100000) return std::nullopt;
    }
    if (eneg) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  // "1.5e-3" gives mantissa 15, scale 1 and exponent -3, so shift is -4 and the result is 15 with
  // scale 4, or 0.0015.
  long shift = exponent + dropped - scale;  // value = mantissa * 10^shift
  DecimalNumber d;
  if (shift >= 0) {
    for (; shift > 0; --shift) {
      if (mantissa != 0 && mantissa >= kLimit / 10) return std::nullopt;
      mantissa *= 10;
    }
    d.scale_ = 0;
  } else {
    long s = -shift;
    while (s > kMaxScale) {  // finer than we keep: round half away from zero
      const int digit = static_cast<int>(mantissa % 10);
      mantissa /= 10;
      // Only the last digit removed decides the rounding. 149e-30 loses 9, then 4, and becomes
      // 1e-28; rounding at both steps would turn 14 into 15 and then 2. The sign is applied
      // afterwards, so this works on the magnitude.
      if (s == kMaxScale + 1 && digit >= 5) ++mantissa;
      --s;
    }
    d.scale_ = static_cast<int>(s);
  }
  d.mantissa_ = negative ? -mantissa : mantissa;
  if (d.scale_ == 0 && (d.mantissa_ >= Pow10(28) || d.mantissa_ <= -Pow10(28))) return std::nullopt;
  if (d.scale_ > 0 &&
      (d.mantissa_ / Pow10(d.scale_) >= Pow10(28) || d.mantissa_ / Pow10(d.scale_) <= -Pow10(28)))
    return std::nullopt;
  d.Normalise();
  return d;
}

DecimalNumber DecimalNumber::FromFloat(float value) {
  if (!std::isfinite(value)) return {};
  char buf[64];
  // Seven digits hide the binary error: the float nearest 0.012 prints as "0.012". Small values
  // may print with an exponent, which Parse accepts.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  if (ec != std::errc()) return {};
  return Parse(std::string_view(buf, static_cast<size_t>(end - buf))).value_or(DecimalNumber());
}

void DecimalNumber::Normalise() {
  while (scale_ > 0 && mantissa_ % 10 == 0) {
    mantissa_ /= 10;
    --scale_;
  }
  if (mantissa_ == 0) scale_ = 0;
}

void DecimalNumber::DropDigit() {
  // The remainder takes the mantissa's sign, hence the two tests below: -15 gives digit -5 and
  // becomes -2. Callers need a scale above 0.
  const int digit = static_cast<int>(mantissa_ % 10);
  mantissa_ /= 10;
  if (digit >= 5) ++mantissa_;
  if (digit <= -5) --mantissa_;
  --scale_;
}

DecimalNumber DecimalNumber::operator+(const DecimalNumber& other) const {
  DecimalNumber a = *this, b = other;
  int scale = std::max(a.scale_, b.scale_);
  // Aligning both to the finer scale must not overflow: give up the finest digits instead.
  auto fits = [&scale](const DecimalNumber& x) {
    const DecimalMantissa m = x.mantissa_ < 0 ? -x.mantissa_ : x.mantissa_;
    // Each operand stays within 10^37 once scaled, so the sum is at most 2 * 10^37 and fits in 128
    // bits. The scale is captured by reference, so each pass of the loop tests the reduced one.
    return m <= Pow10(37) / Pow10(scale - x.scale_);
  };
  while (scale > 0 && !(fits(a) && fits(b))) {
    --scale;
    if (a.scale_ > scale) a.DropDigit();
    if (b.scale_ > scale) b.DropDigit();
  }
  DecimalNumber r;
  r.mantissa_ = a.mantissa_ * Pow10(scale - a.scale_) + b.mantissa_ * Pow10(scale - b.scale_);
  r.scale_ = scale;
  r.Normalise();
  return r;
}

bool DecimalNumber::operator>=(const DecimalNumber& other) const {
  DecimalNumber negated = other;
  negated.mantissa_ = -negated.mantissa_;
  return (*this + negated).mantissa_ >= 0;
}

std::string DecimalNumber::ToString() const {
  DecimalMantissa m = mantissa_ < 0 ? -mantissa_ : mantissa_;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m > 0);
  // Pads so that a digit stands before the point: 12 with scale 3 becomes "0012", then "0.012".
  if (scale_ > 0) {
    if (static_cast<int>(digits.size()) <= scale_)
      digits.insert(0, static_cast<size_t>(scale_ + 1) - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale_), ".");
  }
  return (mantissa_ < 0 ? "-" : "") + digits;
}

double DecimalNumber::ToDouble() const {
  // Reading the text back rounds once, to the nearest double.
  const std::string text = ToString();
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

}  // namespace analytics
