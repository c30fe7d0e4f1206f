// Operation arguments are checked, not cut: text that is no value of the operation's kind, or a
// number outside it, never reaches the operation as some other value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {
namespace {

// Stands in for a script-callable component: it counts the calls that reach it and keeps the last
// value, so a refused argument shows as a count that did not move.
class Counter : public Component {
  SW_COMPONENT(Counter)
  int calls = 0;
  int last_int = 0;
  float last_float = 0;
  void Take(int n) {
    ++calls;
    last_int = n;
  }
  void Scale(float f) {
    ++calls;
    last_float = f;
  }
};

class RegistryArgs : public ::testing::Test {
 protected:
  // Runs anew for each test, since gtest builds a fresh fixture every time. Registering the type
  // again replaces its operations, so the repeats do not clash.
  RegistryArgs() {
    SetLogEcho(false);
    TypeBuilder<Counter>().Op("Take", &Counter::Take).Op("Scale", &Counter::Scale);
    counter = engine.active_scene().CreateRoot("C")->AddComponent<Counter>();
  }
  Engine engine;
  Counter* counter = nullptr;
};

TEST_F(RegistryArgs, ScriptTextOutsideTheKindIsRefused) {
  // The int cases sit one past each end of the range; 18446744073709551616 is 2^64, which would
  // wrap to 0 in 64 unsigned bits. 1e40 fits a double but not a float, while 1E400 fits neither.
  const std::pair<ArgKind, const char*> refused[] = {
      {ArgKind::Int, "2147483648"}, {ArgKind::Int, "-2147483649"},
      {ArgKind::Int, "1e30"},       {ArgKind::Int, "18446744073709551616"},
      {ArgKind::Int, "3.5"},        {ArgKind::Int, ""},
      {ArgKind::Float, "inf"},      {ArgKind::Float, "-infinity"},
      {ArgKind::Float, "nan"},      {ArgKind::Float, "1e40"},
      {ArgKind::Float, "1E400"},    {ArgKind::Float, "2x"},
  };
  for (const auto& [kind, text] : refused)
    EXPECT_FALSE(ParseArg(kind, text)) << ArgKindName(kind) << " " << text;
  EXPECT_EQ(std::get<int>(*ParseArg(ArgKind::Int, "-2147483648")), std::numeric_limits<int>::min());
  EXPECT_EQ(std::get<float>(*ParseArg(ArgKind::Float, "1e38")), 1e38f);
}

TEST_F(RegistryArgs, EveryFiniteFloatIsAccepted) {
  // The C library may report a range error for results that are too small as well as too large, so
  // a parser that refused on that error alone would lose the tiny values here.
  const std::pair<const char*, float> accepted[] = {
      {"1e-38", 1e-38f},        // below the smallest normal float
      {"-1.5e-39", -1.5e-39f},  // subnormal
      {"1e-45", 1e-45f},        // the smallest subnormal
      {"1e-50", 0.0f},          // too small for any float: zero
      {"3.4028235e38", 3.4028235e38f},
      {"+2.5", 2.5f},
      {" 7", 7.0f},
      {"-0", -0.0f},
  };
  for (const auto& [text, value] : accepted) {
    std::optional<OpArg> arg = ParseArg(ArgKind::Float, text);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(arg) << text;
    EXPECT_EQ(std::get<float>(*arg), value) << text;
  }
  ASSERT_TRUE(CallOperation(*counter, "Scale", *ParseArg(ArgKind::Float, "1e-38")));
  EXPECT_EQ(counter->last_float, 1e-38f);
}

TEST_F(RegistryArgs, AFloatGivenToAnIntOperationArrivesOnlyWhenItIsAWholeInt) {
  struct Case {
    float given;
    bool arrives;
    int as;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Near 2^31 floats are coarse: -2147483648 is exactly the lowest int, and -2147483904 is the
  // next float below it. 2147483648 is one more than the highest int.
  const Case cases[] = {
      {3.0f, true, 3},
      {-2147483648.0f, true, std::numeric_limits<int>::min()},
      {1e30f, false, 0},
      {2147483648.0f, false, 0},
      {-2147483904.0f, false, 0},
      {2.5f, false, 0},
      {nan, false, 0},
      {inf, false, 0},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so an error logged by an earlier one cannot satisfy this check.
    LogCapture log;
    counter->calls = 0;
    EXPECT_EQ(CallOperation(*counter, "Take", OpArg{c.given}), c.arrives) << c.given;
    EXPECT_EQ(counter->calls, c.arrives ? 1 : 0) << c.given;
    if (c.arrives) {
      EXPECT_EQ(counter->last_int, c.as);
    } else {
      EXPECT_TRUE(log.Contains("Counter.Take takes int, not ", LogLevel::Error)) << c.given;
    }
  }
  LogCapture log;
  CallOperation(*counter, "Take", OpArg{1e30f});
  EXPECT_TRUE(log.Contains("Counter.Take takes int, not 1e+30"));
  // An int widens to a float operation as before.
  EXPECT_TRUE(CallOperation(*counter, "Scale", OpArg{7}));
  EXPECT_EQ(counter->last_float, 7.0f);
}

}  // namespace
}  // namespace engine
