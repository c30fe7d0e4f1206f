// On-screen key hints follow the bindings table.
#include "game/mission/hud/key_hint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/input/actions.h"

namespace {

// Checks that KeyHint::Format swaps an action name in braces for a key from the map it is given,
// and yields no text when it can't.
TEST(KeyHintFormat, ActionsInBracesBecomeTheirFirstKeyboardKey) {
  engine::input::ActionMap map = engine::input::ActionMap::Defaults();
  map.ApplyBindings("Objective=");  // left with no keyboard key
  struct Case {
    const char* pattern;
    std::optional<std::string> text;
  };
  // A lone { stays as text, but one bad name makes the whole result nullopt, trailing " x"
  // included.
  for (const Case& c :
       {Case{"Flashlight [{Flashlight}]", "Flashlight [F]"},
        Case{"{Interact} use   {CarDoor} car door", "E use   G car door"},  // pad, mouse skipped
        Case{"{Pause}", "Escape"}, Case{"plain text", "plain text"},
        Case{"an open { brace", "an open { brace"}, Case{"", ""}, Case{"{NoSuchAction} x", std::nullopt},
        Case{"{}", std::nullopt}, Case{"{Objective}", std::nullopt}}) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(KeyHint::Format(map, c.pattern), c.text);
  }
  // Rebinding the same map must turn [F] into [L] on the next call.
  map.ApplyBindings("Flashlight=L");
  EXPECT_EQ(KeyHint::Format(map, "Flashlight [{Flashlight}]"), "Flashlight [L]");
}

}  // namespace
