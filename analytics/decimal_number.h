// A small exact decimal number for the ad-revenue caches: a signed 128-bit mantissa and a
// count of digits after the point (at most 28), like a currency decimal. Parsing and writing
// use one fixed format whatever the machine's locale: an optional sign, digits with one '.'
// as the decimal point, an optional exponent ("1.5e-3"), surrounding white space allowed; no
// digit grouping. Sums are exact.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace analytics {

// 128-bit integers are a compiler extension (GCC, Clang).
__extension__ typedef __int128 DecimalMantissa;

class DecimalNumber {
 public:
  DecimalNumber() = default;
  // Nullopt when `text` is not a number in the fixed format or is out of range (|x| >= 1e28).
  static std::optional<DecimalNumber> Parse(std::string_view text);
  // A 32-bit float rounded to 7 significant digits.
  static DecimalNumber FromFloat(float value);

  DecimalNumber operator+(const DecimalNumber& other) const;
  bool operator>=(const DecimalNumber& other) const;
  // Shortest text: "0.012", "-3", "0"; no exponent, trailing zeros dropped.
  std::string ToString() const;
  double ToDouble() const;

 private:
  static constexpr int kMaxScale = 28;
  void Normalise();
  void DropDigit();  // one digit less after the point, rounded half away from zero
  DecimalMantissa mantissa_ = 0;
  int scale_ = 0;
};

}  // namespace analytics
