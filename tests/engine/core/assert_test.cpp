// Programmer mistakes are assertions, apart from bad data: a checked build stops at one, and a
// test can watch one fire. Registration is the first user: an operation named twice in one
// registration is such a mistake, while registering a whole type again replaces it cleanly.
#include "engine/core/assert.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {
namespace {

class Twice : public Component {
  SW_COMPONENT(Twice)
  int a = 0, b = 0;
  void A() { ++a; }
  void B() { ++b; }
};

TEST(Assert, AFailedAssertionIsLoggedWithItsPlaceAndCountedByACapture) {
  SetLogEcho(false);
  LogCapture log;
  AssertCapture captured;
  SW_ASSERT(1 + 1 == 2, "arithmetic");
  EXPECT_EQ(captured.Count(), 0);
  SW_ASSERT(1 + 1 == 3, "the sum is off");
  EXPECT_EQ(captured.Count(), 1);
  EXPECT_TRUE(log.Contains("Assertion failed: the sum is off (1 + 1 == 3) at ", LogLevel::Error));
  EXPECT_TRUE(log.Contains("assert_test.cpp:"));
}

TEST(Assert, ACheckedBuildStopsAtAFailedAssertion) {
  ASSERT_TRUE(AssertsStop()) << "tests build checked";
  EXPECT_DEATH(SW_ASSERT(false, "stop here"), "Assertion failed: stop here");
}

TEST(Assert, AnOperationRegisteredTwiceIsAMistakeAndTheFirstStays) {
  SetLogEcho(false);
  AssertCapture captured;
  TypeBuilder<Twice>().Op("Go", &Twice::A).Op("Go", &Twice::B);
  EXPECT_EQ(captured.Count(), 1);
  Engine engine;
  Twice* t = engine.active_scene().CreateRoot("T")->AddComponent<Twice>();
  EXPECT_TRUE(CallOperation(*t, "Go"));
  EXPECT_EQ(t->a, 1);
  EXPECT_EQ(t->b, 0);
}

TEST(Assert, RegisteringATypeAgainReplacesItsOperationsWhole) {
  SetLogEcho(false);
  AssertCapture captured;
  TypeBuilder<Twice>().Op("Go", &Twice::A).Op("Only", &Twice::A);
  TypeBuilder<Twice>().Op("Go", &Twice::B);
  EXPECT_EQ(captured.Count(), 0);
  Engine engine;
  Twice* t = engine.active_scene().CreateRoot("T")->AddComponent<Twice>();
  EXPECT_TRUE(CallOperation(*t, "Go"));
  EXPECT_EQ(t->b, 1);
  EXPECT_FALSE(CallOperation(*t, "Only"));
}

}  // namespace
}  // namespace engine
