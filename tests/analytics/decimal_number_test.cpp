// The revenue caches' decimal numbers: exact sums, the one fixed text format, range limits.
#include "analytics/decimal_number.h"

#include <gtest/gtest.h>

namespace {

using analytics::DecimalNumber;

// Checks decimal parsing, addition, ordering and conversion from float, mostly by comparing the
// printed text, so value and format are tested together. This helper's value() throws if either
// input does not parse, which fails the test.
std::string Sum(const char* a, const char* b) {
  return (DecimalNumber::Parse(a).value() + DecimalNumber::Parse(b).value()).ToString();
}

TEST(DecimalNumberTest, SumsAreExact) {
  EXPECT_EQ(Sum("0.1", "0.2"), "0.3");
  EXPECT_EQ(Sum("0.004", "0.008"), "0.012");
  // The sum is 0.0100000, and the trailing zeros are dropped in the text.
  EXPECT_EQ(Sum("0.0000001", "0.0099999"), "0.01");
  EXPECT_EQ(Sum("-0.5", "0.25"), "-0.25");
  EXPECT_EQ(Sum("9999999999999999999999999999", "0.0000000000000000000000000001"),
            "9999999999999999999999999999");  // the finest digit gives way, no overflow
  // Ordering goes by value, not by the number of written decimals.
  EXPECT_TRUE(*DecimalNumber::Parse("0.01") >= *DecimalNumber::Parse("0.0100"));
  EXPECT_FALSE(*DecimalNumber::Parse("0.0099999999") >= *DecimalNumber::Parse("0.01"));
}

TEST(DecimalNumberTest, ParsesOneFixedFormat) {
  const std::pair<const char*, const char*> good[] = {
      {"0", "0"},          {" 12 ", "12"},
      {"+1.50", "1.5"},    {"-0.0", "0"},
      {"1e3", "1000"},     {"1.5E-3", "0.0015"},
      {".5", "0.5"},       {"5.", "5"},
      {"\t2e+2\n", "200"}, {"0.00000000000000000000000000015", "0.0000000000000000000000000002"}};
  for (auto [text, expect] : good) {
    auto d = DecimalNumber::Parse(text);
    // Stops here on a failed parse, before the empty optional is dereferenced below.
    ASSERT_TRUE(d) << text;
    EXPECT_EQ(d->ToString(), expect) << text;
  }
  // A comma is refused both as decimal sign and next to a point, and 1e28 is just past the largest
  // value, 28 nines.
  for (const char* bad : {"", " ", "abc", "0,5", "1.000,5", "1..2", "1e", "e5", "--1", "1 2", "nan", "inf",
                          "1e28", "1e100000000", "0x10"})
    EXPECT_FALSE(DecimalNumber::Parse(bad)) << bad;
}

TEST(DecimalNumberTest, FloatsKeepSevenSignificantDigits) {
  EXPECT_EQ(DecimalNumber::FromFloat(4000.0f / 1000000.0f).ToString(), "0.004");
  EXPECT_EQ(DecimalNumber::FromFloat(1.0f / 3.0f).ToString(), "0.3333333");
  // Floats of this size lie 1048576 apart, so digits past the seventh carry no information and
  // print as zeros.
  EXPECT_EQ(DecimalNumber::FromFloat(9.2233720e12f).ToString(), "9223372000000");
  EXPECT_EQ(DecimalNumber::FromFloat(std::numeric_limits<float>::quiet_NaN()).ToString(), "0");
  EXPECT_EQ(DecimalNumber::FromFloat(1e30f).ToString(), "0");  // beyond the range: nothing counted
}

}  // namespace
