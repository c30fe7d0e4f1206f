// Saves that fail at each step of the durable write, through the file layer's fault seam.
#include <cerrno>
#include <cstring>

#include "engine/platform/files.h"
#include "tests/game/state/save_test_fixture.h"

namespace {

using engine::platform::FileFault;
using engine::platform::FileStep;
using engine::platform::ScopedFileFault;

struct FaultCase {
  const char* name;
  FileFault fault;
};

class SaveFaultTest : public SaveFolderTest, public ::testing::WithParamInterface<FaultCase> {};

// One failed save: one error naming the file and the cause, the previous file whole (only a
// failed folder flush leaves the new record, complete, in place), the record in memory kept,
// and the next save after the fault is gone reaches the file.
TEST_P(SaveFaultTest, FailedSaveKeepsThePreviousFileAndTheGameGoesOn) {
  const FileFault& f = GetParam().fault;
  *SaveData::Instance = Played();
  SaveLoad::SaveProgress();
  const std::string before = ReadFile(SavePath());
  SaveData::Instance->Coins = 77;
  log_.Clear();
  {
    ScopedFileFault fault(f);
    EXPECT_NO_THROW(SaveLoad::SaveProgress());
  }
  ASSERT_EQ(log_.Lines().size(), 1u);
  const engine::LogLine line = log_.Lines()[0];
  EXPECT_EQ(line.level, engine::LogLevel::Error);
  EXPECT_NE(line.text.find("Could not save progress to " + SavePath() + ": "), std::string::npos);
  EXPECT_NE(line.text.find(std::strerror(f.error)), std::string::npos) << line.text;
  const bool replaced = f.step == FileStep::FolderSync;
  EXPECT_EQ(ReadFile(SavePath()), replaced ? SaveData::Instance->ToJson() : before);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename(), "SavedGame.json");
  EXPECT_EQ(SaveData::Instance->Coins, 77);

  SaveLoad::SaveProgress();
  StartProcess();
  EXPECT_EQ(SaveData::Instance->Coins, 77);
  EXPECT_FALSE(log_.Contains("Resetting"));
}

INSTANTIATE_TEST_SUITE_P(Steps, SaveFaultTest,
                         ::testing::Values(FaultCase{"CreateNoSpace", {FileStep::Create, 1, ENOSPC, false}},
                                           FaultCase{"WriteNoSpace", {FileStep::Write, 1, ENOSPC, false}},
                                           FaultCase{"WriteIo", {FileStep::Write, 1, EIO, false}},
                                           FaultCase{"FsyncIo", {FileStep::Fsync, 1, EIO, false}},
                                           FaultCase{"FsyncReadOnly", {FileStep::Fsync, 1, EROFS, false}},
                                           FaultCase{"RenameReadOnly", {FileStep::Rename, 1, EROFS, false}},
                                           FaultCase{"RenameIo", {FileStep::Rename, 1, EIO, false}},
                                           FaultCase{"FolderSyncIo", {FileStep::FolderSync, 1, EIO, false}},
                                           FaultCase{"FolderSyncNoSpace",
                                                     {FileStep::FolderSync, 1, ENOSPC, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that stays full: every save fails with its own error, none of them damages the file,
// and play goes on in memory.
TEST_F(SaveFolderTest, DiskFullFromThenOnFailsEverySaveAndDamagesNothing) {
  *SaveData::Instance = Played();
  SaveLoad::SaveProgress();
  const std::string before = ReadFile(SavePath());
  log_.Clear();
  {
    ScopedFileFault fault({FileStep::Write, 2, ENOSPC, true});
    for (int coins = 1; coins <= 5; ++coins) {
      SaveData::Instance->Coins = coins;
      SaveLoad::SaveProgress();
    }
  }
  EXPECT_EQ(log_.Count("Could not save progress to "), 4);  // the first save still fitted
  EXPECT_EQ(log_.Lines().size(), 4u);
  StartProcess();
  EXPECT_EQ(SaveData::Instance->Coins, 1);
  EXPECT_NE(ReadFile(SavePath()), before);
}

// A damaged file on a full disk: it is moved aside (no space needed) before the new game is
// written; when that write fails too, the copy is still there and the next start is a new game.
TEST_F(SaveFolderTest, DamagedFileIsKeptEvenWhenTheNewGameCannotBeWritten) {
  WriteFile(SavePath(), "{\"Coins\": 4500, \"NoPlateTxt\": ");
  {
    ScopedFileFault fault({FileStep::Write, 1, ENOSPC, true});
    StartProcess();
  }
  EXPECT_EQ(ReadFile(SavePath() + ".corrupt"), "{\"Coins\": 4500, \"NoPlateTxt\": ");
  EXPECT_TRUE(log_.Contains("it is kept as " + SavePath() + ".corrupt"));
  EXPECT_EQ(log_.Count("Could not save progress to "), 1);
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  StartProcess();
  EXPECT_TRUE(log_.Contains("New Game Creation Successful --> " + SavePath()));
  EXPECT_EQ(ReadFile(SavePath() + ".corrupt"), "{\"Coins\": 4500, \"NoPlateTxt\": ");
}

}  // namespace
