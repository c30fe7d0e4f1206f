// The gameplay scene tells the player, in one line, when the save file could not be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/graphic.h"
#include "game/state/save_load.h"
#include "tests/support/game_fixture.h"

namespace {

class SaveNoticeTest : public GameFixture {
 protected:
  void StartGameplay() {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(30);  // past the notice's fade-in
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }
};

TEST_F(SaveNoticeTest, ShownOnlyWhenTheSaveFileCannotBeRead) {
  for (bool unreadable : {false, true}) {
    SCOPED_TRACE(unreadable ? "a folder where the save file should be" : "a new game");
    Progress::ForgetRun();
    std::filesystem::remove_all(SaveFile());
    if (unreadable) std::filesystem::create_directory(SaveFile());
    StartGameplay();

    EXPECT_EQ(SaveLoad::SavingBlocked(), unreadable);
    EXPECT_EQ(Active("/UI/Messages/SaveNotice/Panel/Text"), unreadable);
    if (unreadable) {
      auto* label = Obj("/UI/Messages/SaveNotice/Panel/Text")->GetComponent<engine::ui::TextLabel>();
      EXPECT_NE(label->text.find("could not be read"), std::string::npos) << label->text;
      EXPECT_GT(label->color.a, 0.9f);
      EXPECT_TRUE(std::filesystem::is_directory(SaveFile()));
      // The first-time bonus is given in memory but never written over the unreadable file.
      EXPECT_TRUE(log.Contains("Progress is not saved: the save file " + SaveFile()));
      Seconds(11);
      EXPECT_FALSE(Active("/UI/Messages/SaveNotice/Panel"));  // it fades after a while
    }
  }
}

}  // namespace
