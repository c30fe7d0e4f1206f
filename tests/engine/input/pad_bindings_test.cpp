// The gamepad half of the bindings table: pad buttons are rebound on their own, keys stay, and
// each table refuses the other kind.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/actions.h"

namespace engine::input {
namespace {

std::vector<std::string> Keys(const ActionMap& m, const char* button) {
  std::vector<std::string> out;
  for (const ButtonPart& p : *m.FindButton(button)) out.push_back(p.key);
  return out;
}

TEST(PadBindings, ReplacePadButtonsAndKeepKeys) {
  ActionMap m = ActionMap::Defaults();
  EXPECT_EQ(m.ApplyPadBindings("Flashlight=PadY;MoveForward=PadLeftShoulder/PadRightShoulder"), 2);
  EXPECT_EQ(Keys(m, "Flashlight"), (std::vector<std::string>{"F", "PadY"}));
  EXPECT_NE(m.PadBindingsTable().find("MoveForward=PadLeftShoulder/PadRightShoulder\n"), std::string::npos);
  EXPECT_NE(m.BindingsTable().find("MoveForward=W/S,Up/Down\n"), std::string::npos) << "keys untouched";
  bool stick = false;
  for (const AxisPart& p : *m.FindAxis("MoveForward")) stick = stick || p.kind == AxisPart::Kind::Gamepad;
  EXPECT_TRUE(stick) << "the stick stays";

  // The table gives back what it was given.
  ActionMap copy = ActionMap::Defaults();
  copy.ApplyPadBindings(m.PadBindingsTable());
  EXPECT_EQ(copy.PadBindingsTable(), m.PadBindingsTable());
  EXPECT_EQ(copy.BindingsTable(), m.BindingsTable());
}

TEST(PadBindings, EachTableRefusesTheOtherKind) {
  ActionMap m = ActionMap::Defaults();
  const std::string keys = m.BindingsTable(), pads = m.PadBindingsTable();
  LogCapture log;
  EXPECT_EQ(m.ApplyPadBindings("Flashlight=L"), 0);
  EXPECT_EQ(m.ApplyBindings("Flashlight=PadY"), 0);
  EXPECT_EQ(m.ApplyPadBindings("Flashlight=PadNope"), 0);
  EXPECT_EQ(m.BindingsTable(), keys);
  EXPECT_EQ(m.PadBindingsTable(), pads);
  EXPECT_EQ(log.Count("entry skipped"), 3);
  // An empty entry leaves the action on the keyboard only.
  EXPECT_EQ(m.ApplyPadBindings("Flashlight="), 1);
  EXPECT_EQ(Keys(m, "Flashlight"), (std::vector<std::string>{"F"}));
}

}  // namespace
}  // namespace engine::input
