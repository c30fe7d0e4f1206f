// The player's key bindings table: entries rebind keyboard and mouse keys of existing actions,
// keep gamepad bindings, and faulty entries are skipped with a log line, never half applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/actions.h"

namespace engine::input {
namespace {

// Part order is kept, so the tests below compare order as well as content. An action that is not
// found gives an empty list, which fails a comparison instead of crashing the run.
std::vector<std::string> ButtonKeys(const ActionMap& m, const char* name) {
  std::vector<std::string> out;
  if (const auto* parts = m.FindButton(name))
    for (const auto& p : *parts) out.push_back(p.key);
  return out;
}

TEST(BindingsTable, RebindsKeysOfExistingActionsAndKeepsTheGamepad) {
  LogCapture log;
  ActionMap m = ActionMap::Defaults();
  // The text mixes both entry separators, semicolon and newline, and puts spaces round names, the
  // equals sign and commas, so a count of 3 also shows that they are trimmed.
  EXPECT_EQ(m.ApplyBindings("Flashlight=L; Headlights = J , K\nMoveForward=I/K,Up/Down"), 3);
  // The default is F, PadX. The keyboard key goes, the pad button stays in place and the new key
  // is appended, which is why PadX now comes first.
  EXPECT_EQ(ButtonKeys(m, "Flashlight"), (std::vector<std::string>{"PadX", "L"}));
  EXPECT_EQ(ButtonKeys(m, "Headlights"), (std::vector<std::string>{"J", "K"}));
  const auto* forward = m.FindAxis("MoveForward");
  ASSERT_NE(forward, nullptr);
  std::vector<std::string> keys;
  int sticks = 0;
  for (const auto& p : *forward) {
    if (p.kind == AxisPart::Kind::Keys) keys.push_back(p.positive + "/" + p.negative);
    if (p.kind == AxisPart::Kind::Gamepad) ++sticks;
  }
  // The pad's direction buttons are a part of kind Keys too, yet they count as gamepad and
  // survive; only the keyboard pairs are replaced.
  EXPECT_EQ(keys, (std::vector<std::string>{"PadUp/PadDown", "I/K", "Up/Down"}));
  EXPECT_EQ(sticks, 1);
  EXPECT_FALSE(log.Contains("skipped"));
  // What a settings screen would read back gives the same bindings again.
  ActionMap again = ActionMap::Defaults();
  again.ApplyBindings(m.BindingsTable());
  EXPECT_EQ(ButtonKeys(again, "Headlights"), ButtonKeys(m, "Headlights"));
  EXPECT_EQ(again.BindingsTable(), m.BindingsTable());
}

TEST(BindingsTable, FaultyEntriesAreSkippedWholeAndLogged) {
  struct Case {
    const char* table;
    const char* logged;
  };
  for (const Case& c :
       {Case{"Flashlight=NoSuchKey", "unknown key"}, Case{"Flashlight=L,NoSuchKey", "unknown key"},
        Case{"Flashlight=PadA", "gamepad"}, Case{"Teleport=T", "names no action"},
        Case{"=F", "not Name=keys"}, Case{"Flashlight", "not Name=keys"},
        Case{"MoveForward=W/Nope", "unknown key"}, Case{"\xff\xfe=%s%n", "no action"}}) {
    SCOPED_TRACE(c.table);
    LogCapture log;
    ActionMap m = ActionMap::Defaults();
    EXPECT_EQ(m.ApplyBindings(c.table), 0);
    EXPECT_TRUE(log.Contains(c.logged));
    // For "Flashlight=L,NoSuchKey" the L is valid by itself, so finding F still here proves that
    // the whole entry was dropped.
    EXPECT_EQ(ButtonKeys(m, "Flashlight"), (std::vector<std::string>{"F", "PadX"}));
  }
  ActionMap m = ActionMap::Defaults();
  EXPECT_EQ(m.ApplyBindings(""), 0);
  // Empty entries between separators are neither counted nor treated as bindings.
  EXPECT_EQ(m.ApplyBindings(std::string(10000, ';')), 0);
  EXPECT_EQ(m.ApplyBindings("Flashlight="), 1) << "an empty list unbinds the keyboard keys";
  EXPECT_EQ(ButtonKeys(m, "Flashlight"), (std::vector<std::string>{"PadX"}));
}

}  // namespace
}  // namespace engine::input
