// The settings' key screen in the shipped menu scene: a row waits for a key, the key then drives
// the action (and no longer the old one), the table survives a restart through the preference
// store, Escape keeps the old key, and the defaults come back on request.
#include <gtest/gtest.h>

#include <climits>

#include "engine/input/input_module.h"
#include "engine/ui/selectable.h"
#include "game/menus/key_bindings_screen.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

class KeyScreen : public MenuFixture {
 protected:
  KeyScreen() { engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR); }
  ~KeyScreen() override {
    engine::input::GetInput().Actions() = engine::input::ActionMap::Defaults();
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  void Open() {
    Load("Home");
    Frames(2);
    Obj("/UI/Settings")->SetActive(true);
    Obj("/UI/Settings/Box/KeysButton")->GetComponent<engine::ui::Button>()->Click();
    Frames(1);
    screen = Obj("/UI/Settings/Keys")->GetComponent<KeyBindingsScreen>();
    ASSERT_NE(screen, nullptr);
  }
  int Row(const std::string& action) {
    for (size_t i = 0; i < screen->actions.size(); ++i)
      if (screen->actions[i] == action) return static_cast<int>(i);
    ADD_FAILURE() << "no row for " << action;
    return 0;
  }
  void Press(const char* key) {
    engine::input::Input& in = engine::input::GetInput();
    in.BeginFrame();
    in.InjectKey(key, true);
    engine.Step(1.0f / 60);
    in.BeginFrame();
    in.InjectKey(key, false);
    engine.Step(1.0f / 60);
  }
  // Whether pressing `key` presses the action, read in the frame of the press.
  bool Drives(const char* key, const char* action) {
    engine::input::Input& in = engine::input::GetInput();
    in.BeginFrame();
    in.InjectKey(key, true);
    const bool down = in.GetButtonDown(action);
    in.InjectKey(key, false);
    in.BeginFrame();
    return down;
  }
  KeyBindingsScreen* screen = nullptr;
};

TEST_F(KeyScreen, AChosenRowTakesTheNextKeyWhichThenDrivesTheActionAfterARestartToo) {
  Open();
  const int row = Row("Flashlight");
  const std::string label = "/UI/Settings/Keys/Box/Key" + std::to_string(row) + "/Label";
  EXPECT_EQ(Text(label), "F");
  Obj("/UI/Settings/Keys/Box/Key" + std::to_string(row))->GetComponent<engine::ui::Button>()->Click();
  EXPECT_TRUE(screen->listening());
  EXPECT_NE(Text("/UI/Settings/Keys/Box/Prompt"), "");
  Frames(1);  // the frame of the click itself takes no key
  Press("L");
  EXPECT_FALSE(screen->listening());
  EXPECT_EQ(Text(label), "L");
  EXPECT_EQ(Text("/UI/Settings/Keys/Box/Prompt"), "");
  EXPECT_TRUE(Drives("L", "Flashlight"));
  EXPECT_FALSE(Drives("F", "Flashlight"));
  EXPECT_TRUE(Drives("PadX", "Flashlight")) << "the gamepad button stays";

  // A new run reads the stored table into fresh defaults, as the window does when it opens.
  const std::string stored = Prefs().GetString("KeyBindings");
  ASSERT_FALSE(stored.empty());
  engine::platform::ResetPreferences();
  engine::input::ActionMap fresh = engine::input::ActionMap::Defaults();
  EXPECT_GT(fresh.ApplyBindings(engine::platform::Preferences().GetString("KeyBindings")), 0);
  EXPECT_EQ(KeyBindingsScreen::KeysOf(fresh, "Flashlight"), "L");
  EXPECT_EQ(KeyBindingsScreen::KeysOf(fresh, "CarDoor"), "G") << "other actions keep their keys";

  // Interact keeps its mouse button when its key changes.
  screen->Listen(Row("Interact"));
  Frames(1);
  Press("Q");
  const auto* interact = engine::input::GetInput().Actions().FindButton("Interact");
  ASSERT_NE(interact, nullptr);
  bool mouse = false;
  for (const auto& p : *interact) mouse = mouse || (p.key == "MouseLeft" && p.only_when_captured);
  EXPECT_TRUE(mouse);

  screen->ResetToDefaults();
  EXPECT_EQ(Text(label), "F");
  EXPECT_TRUE(Drives("F", "Flashlight"));
  EXPECT_EQ(Prefs().GetString("KeyBindings"), "");
}

TEST_F(KeyScreen, EscapeKeepsTheOldKeyAndBadRowsAreRefusedWithOneLine) {
  Open();
  const int row = Row("Headlights");
  screen->Listen(row);
  Frames(1);
  Press("Escape");
  EXPECT_FALSE(screen->listening());
  EXPECT_TRUE(Drives("H", "Headlights"));
  EXPECT_EQ(Prefs().GetString("KeyBindings"), "");
  for (int bad : {-1, INT_MIN, INT_MAX, static_cast<int>(screen->actions.size())}) {
    const int before = Warnings();
    screen->Listen(bad);
    EXPECT_FALSE(screen->listening());
    EXPECT_EQ(Warnings(), before + 1) << bad;
  }
}

}  // namespace
