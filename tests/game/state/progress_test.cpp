// The owner of the process-wide state: one load per run, no load by asking, a reset that
// starts a new game, and no code reaching the record past it.
#include "game/state/progress.h"

#include <filesystem>
#include <regex>

#include "tests/game/state/save_test_fixture.h"

namespace {

class ProgressTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    Progress::ForgetRun();
  }
};

TEST_F(ProgressTest, LoadsOncePerRunAndAskingNeverLoads) {
  const std::string defaults = SignedText(SaveData());
  WriteFile(SavePath(), SignedText(Played()));
  Progress::ForgetRun();
  EXPECT_EQ(Progress::IfLoaded(), nullptr);
  SaveData& first = Progress::EnsureLoaded();
  EXPECT_EQ(first.Coins, Played().Coins);
  EXPECT_TRUE(Progress::Session().Initialized);
  EXPECT_EQ(Progress::IfLoaded(), &first);

  // Later calls keep the run's record, changes included, even when the file changes under it.
  first.Coins = 12;
  WriteFile(SavePath(), defaults);
  EXPECT_EQ(&Progress::EnsureLoaded(), &first);
  EXPECT_EQ(Progress::EnsureLoaded().Coins, 12);
}

TEST_F(ProgressTest, ResetToNewGameReplacesTheFileWithDefaults) {
  WriteFile(SavePath(), SignedText(Played()));
  Progress::ForgetRun();
  Progress::EnsureLoaded();
  SaveData& fresh = Progress::ResetToNewGame();
  EXPECT_EQ(fresh.Coins, 0);
  EXPECT_TRUE(fresh.IsFirstTime);
  EXPECT_EQ(Progress::IfLoaded(), &fresh);
  StartProcess();
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_EQ(SaveData::Instance->Level, 1);
}

// Only the owner and the save file code touch the record directly; every other file goes
// through Progress, so no operation can meet an absent or unloaded record.
TEST(ProgressOwnership, NoOtherCodeReachesTheRecordDirectly) {
  namespace fs = std::filesystem;
  const std::regex direct(R"(SaveData::Instance\b)");
  const fs::path root = SW_SOURCE_DIR;
  for (const char* folder : {"app", "game", "ui", "ads", "analytics", "services"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path rel = fs::relative(entry.path(), root);
      const std::string ext = rel.extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      if (rel.parent_path() == "game/state" &&
          (rel.stem() == "progress" || rel.stem() == "save_load" || rel.stem() == "save_data"))
        continue;
      std::string text = SaveFolderTest::ReadFile(entry.path().string());
      // Comments may name it.
      text = std::regex_replace(text, std::regex(R"(//[^\n]*)"), "");
      EXPECT_FALSE(std::regex_search(text, direct))
          << rel << " uses SaveData::Instance; use Progress::EnsureLoaded()";
    }
  }
}

}  // namespace
