// Tests of the preference store: typed values, saving, malformed files, the process-wide store.
#include "engine/platform/preference_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "tests/support/temp_dir.h"

namespace engine::platform {
namespace {

using test_support::TempDir;

// Drives the preference store through whole life cycles: set values, save, then build a second
// store on the same path to see what really reached the file. Constructing a store already loads
// the file, so a LogCapture or a fault meant for loading has to be in place first. Later tests
// inject faults to show two rules: a failed save leaves a whole file behind, and a store that
// could not preserve what was on disk refuses to write over it.
void WriteRaw(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_ / "prefs.json"; }
  TempDir dir_;
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveSaveAndReload) {
  {
    PreferenceStore prefs(path());
    prefs.SetInt("Controls", 2);
    prefs.SetInt("Lowest", std::numeric_limits<int>::min());
    // 0.1f has no exact binary form, yet it is compared for equality after the reload, so the
    // saved text needs enough digits to give back the same float.
    prefs.SetFloat("Volume", 0.1f);
    prefs.SetFloat("Whole", 3.0f);  // must come back a float, not an int
    // Quotes, a two-byte UTF-8 character and a newline have to survive JSON escaping.
    prefs.SetString("Name", "Ann \"the\" \xc3\xa9\n");
    prefs.SetString("Empty", "");
    ASSERT_TRUE(prefs.Save());
  }
  PreferenceStore prefs(path());
  EXPECT_EQ(prefs.GetInt("Controls"), 2);
  EXPECT_EQ(prefs.GetInt("Lowest"), std::numeric_limits<int>::min());
  EXPECT_EQ(prefs.GetFloat("Volume"), 0.1f);
  EXPECT_EQ(prefs.GetFloat("Whole", -1.0f), 3.0f);
  EXPECT_EQ(prefs.GetInt("Whole", -1), -1);
  EXPECT_EQ(prefs.GetString("Name"), "Ann \"the\" \xc3\xa9\n");
  EXPECT_TRUE(prefs.HasKey("Empty"));
  // A stored empty string is a value, not a missing key, so the default is not used.
  EXPECT_EQ(prefs.GetString("Empty", "default"), "");
}

TEST_F(PreferenceStoreTest, NothingReachesTheFileBeforeSave) {
  PreferenceStore prefs(path());
  prefs.SetInt("ADS_KEY", 0);
  EXPECT_FALSE(FileExists(path()));
  ASSERT_TRUE(prefs.Save());
  prefs.SetInt("ADS_KEY", 1);
  prefs.DeleteAll();
  // A second store sees only the saved 0. A 1 would mean that an unsaved set had leaked out, and
  // the default 7 that DeleteAll had touched the file.
  EXPECT_EQ(PreferenceStore(path()).GetInt("ADS_KEY", 7), 0);
}

TEST_F(PreferenceStoreTest, WrongTypeOrMissingKeyGivesTheDefault) {
  PreferenceStore prefs(path());
  prefs.SetInt("i", 5);
  prefs.SetFloat("f", 2.5f);
  // Text that looks like a number is still text: GetInt and GetFloat below give their defaults
  // instead of converting it.
  prefs.SetString("s", "7");
  EXPECT_EQ(prefs.GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetString("i", "d"), "d");
  EXPECT_EQ(prefs.GetInt("f", -1), -1);
  EXPECT_EQ(prefs.GetString("f", "d"), "d");
  EXPECT_EQ(prefs.GetInt("s", -1), -1);
  EXPECT_EQ(prefs.GetFloat("s", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetInt("missing"), 0);
  EXPECT_EQ(prefs.GetFloat("missing"), 0.0f);
  EXPECT_EQ(prefs.GetString("missing"), "");
  prefs.SetString("i", "now text");  // a set replaces the type too
  EXPECT_EQ(prefs.GetInt("i", -1), -1);
  EXPECT_EQ(prefs.GetString("i"), "now text");
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
  PreferenceStore prefs(path());
  prefs.SetInt("a", 1);
  prefs.SetInt("b", 2);
  prefs.DeleteKey("a");
  // Deleting an unknown key has no effect.
  prefs.DeleteKey("never there");
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_TRUE(prefs.HasKey("b"));
  ASSERT_TRUE(prefs.Save());
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("b"));
  // Saving an emptied store must overwrite the old file; otherwise "b" would return on the next
  // load.
  ASSERT_TRUE(prefs.Save());
  EXPECT_FALSE(PreferenceStore(path()).HasKey("b"));
}

TEST_F(PreferenceStoreTest, MalformedFileIsLoggedKeptAsideAndGivesAnEmptyStore) {
  const std::string cases[] = {
      "{\"Controls\": 1,",             // cut short
      "[1, 2]",                        // not an object
      "{\"flag\": true}",              // a type the store does not hold
      "{\"big\": 99999999999}",        // out of int range
      "{\"nested\": {\"a\": 1}}",      //
      std::string("\x00\xff\xfe", 3),  // binary noise
      "",                              // empty file
  };
  // Each damaged file is kept under the next free number; earlier copies are never overwritten.
  auto kept_as = [&](size_t i) { return path() + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i)); };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& text = cases[i];
    SCOPED_TRACE(text);
    // Overwrites the good file saved by the previous round, so each round starts with exactly one
    // damaged file at the path.
    WriteRaw(path(), text);
    LogCapture log;
    // Loading happens here, including the move aside, so log must already be capturing.
    PreferenceStore prefs(path());
    EXPECT_TRUE(log.Contains("malformed", LogLevel::Error));
    // Round 0 expects ".corrupt", round 1 ".corrupt.1" and so on, because copies from earlier
    // rounds stay in the folder.
    EXPECT_TRUE(log.Contains("it is kept as " + kept_as(i), LogLevel::Error));
    EXPECT_FALSE(prefs.HasKey("Controls"));
    EXPECT_EQ(ReadTextFile(kept_as(i)), text);
    // The store works normally afterwards and Save() writes a new file.
    prefs.SetInt("Controls", 3);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PreferenceStore(path()).GetInt("Controls"), 3);
  }
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ReadTextFile(kept_as(i)), cases[i]) << i;
}

TEST_F(PreferenceStoreTest, ParseErrorNamesTheReason) {
  WriteRaw(path(), "{\"a\": }");
  LogCapture log;
  PreferenceStore prefs(path());
  EXPECT_TRUE(log.Contains("parse error", LogLevel::Error));
}

TEST_F(PreferenceStoreTest, MissingFileIsAnEmptyStoreWithoutErrors) {
  LogCapture log;
  PreferenceStore prefs(path());
  EXPECT_FALSE(prefs.HasKey("x"));
  // A first start without a file is normal and must log nothing at all, not even below error
  // level.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferenceStoreTest, FailedSaveReportsPathAndReason) {
  // A regular file where the folder should be makes the save fail whatever the user's permissions.
  WriteRaw(dir_ / "plain", "");
  PreferenceStore prefs(dir_ / "plain/prefs.json");
  prefs.SetInt("x", 1);
  LogCapture log;
  FileError error;
  EXPECT_FALSE(prefs.Save(&error));
  EXPECT_EQ(error.path, dir_ / "plain/prefs.json");
  EXPECT_EQ(error.reason, "Not a directory");
  EXPECT_TRUE(log.Contains(error.path + ": Not a directory", LogLevel::Error));
}

TEST_F(PreferenceStoreTest, NonFiniteFloatsAreLeftOutOfTheFile) {
  PreferenceStore prefs(path());
  // JSON has no notation for NaN or infinity. Such keys are dropped while the save still succeeds
  // and keeps the others.
  prefs.SetFloat("nan", std::nanf(""));
  prefs.SetFloat("inf", std::numeric_limits<float>::infinity());
  prefs.SetFloat("ok", 1.5f);
  ASSERT_TRUE(prefs.Save());
  PreferenceStore loaded(path());
  EXPECT_FALSE(loaded.HasKey("nan"));
  EXPECT_FALSE(loaded.HasKey("inf"));
  EXPECT_EQ(loaded.GetFloat("ok"), 1.5f);
}

TEST_F(PreferenceStoreTest, OpenSwitchesFiles) {
  PreferenceStore prefs(path());
  prefs.SetInt("a", 1);
  ASSERT_TRUE(prefs.Save());
  // Open replaces the contents in memory with those of the new file, here none; values from the
  // first file must not be carried over.
  prefs.Open(dir_ / "other.json");
  EXPECT_FALSE(prefs.HasKey("a"));
  prefs.SetInt("b", 2);
  ASSERT_TRUE(prefs.Save());
  prefs.Open(path());
  EXPECT_EQ(prefs.GetInt("a"), 1);
  EXPECT_FALSE(prefs.HasKey("b"));
}

TEST_F(PreferenceStoreTest, ProcessWideStoreLivesInTheDataFolder) {
  SetPersistentDataPath(dir_.path());
  // The reset comes after the path is set, so that the next Preferences() call opens its file in
  // this test's folder.
  ResetPreferences();
  Preferences().SetInt("IsFirsttime", 1);
  EXPECT_EQ(Preferences().path(), path());
  ASSERT_TRUE(Preferences().Save());
  Preferences().SetInt("IsFirsttime", 5);  // unsaved: lost on reset, as on a restart
  ResetPreferences();
  EXPECT_EQ(Preferences().GetInt("IsFirsttime"), 1);
  // The store and the data path outlive this test, so both are reset to keep later tests in the
  // process off this folder.
  ResetPreferences();
  SetPersistentDataPath("");
}

}  // namespace
}  // namespace engine::platform

namespace engine::platform {
namespace {

// A save that fails at any step of the durable write: one error, the previous file whole, and
// the store goes on (a later save succeeds once the fault is gone).
TEST_F(PreferenceStoreTest, InjectedWriteFaultsKeepThePreviousFile) {
  struct Case {
    FileStep step;
    int error;
    bool persistent;
  } cases[] = {
      {FileStep::Create, ENOSPC, false}, {FileStep::Write, ENOSPC, true},  {FileStep::Write, EIO, false},
      {FileStep::Fsync, EIO, true},      {FileStep::Rename, EROFS, false}, {FileStep::FolderSync, EIO, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(std::strerror(c.error)) + " at step " +
                 std::to_string(static_cast<int>(c.step)));
    PreferenceStore prefs(path());
    prefs.SetInt("volume", 1);
    // Puts 1 into the file each round, since the previous round ended with 2 saved.
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("volume", 2);
    LogCapture log;
    {
      // The inner scope ends the fault before the final save, which has to succeed on the same
      // store object.
      ScopedFileFault fault({c.step, 1, c.error, c.persistent});
      EXPECT_FALSE(prefs.Save());
      if (c.persistent) {
        EXPECT_FALSE(prefs.Save());
      }
    }
    const int saves_failed = c.persistent ? 2 : 1;
    // The count of matching lines and the count of all lines must agree: each failed save logs one
    // line and nothing else.
    EXPECT_EQ(log.Count("Cannot save preferences to " + path() + ": "), saves_failed);
    EXPECT_EQ(static_cast<int>(log.Lines().size()), saves_failed);
    // Only a failed folder flush can leave the new content in place; either way the file is whole.
    EXPECT_EQ(PreferenceStore(path()).GetInt("volume"), c.step == FileStep::FolderSync ? 2 : 1);
    // A failed save must not roll back the value in memory.
    EXPECT_EQ(prefs.GetInt("volume"), 2);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PreferenceStore(path()).GetInt("volume"), 2);
  }
}

TEST_F(PreferenceStoreTest, UnreadableFileIsNeverSavedOver) {
  WriteRaw(path(), "{\"volume\": 7}");
  LogCapture log;
  // An optional lets the store be built inside the fault's scope and still be used after the fault
  // is gone.
  std::optional<PreferenceStore> prefs;
  {
    ScopedFileFault fault({FileStep::Read, 1, EIO, false});
    prefs.emplace(path());
  }
  EXPECT_EQ(log.Count("Cannot read preference file " + path()), 1);
  EXPECT_FALSE(prefs->HasKey("volume"));
  prefs->SetInt("volume", 1);
  FileError error;
  // No fault is active any more, so the refusal comes from the store remembering that its load
  // failed; saving would replace the 7 it never saw.
  EXPECT_FALSE(prefs->Save(&error));
  EXPECT_EQ(log.Count("Preferences are not saved to " + path()), 1);
  EXPECT_EQ(ReadTextFile(path()), "{\"volume\": 7}");
  // The next start reads it again.
  EXPECT_EQ(PreferenceStore(path()).GetInt("volume"), 7);
}

TEST_F(PreferenceStoreTest, MalformedFileThatCannotBeMovedAsideIsNeverSavedOver) {
  WriteRaw(path(), "{\"volume\": ");
  LogCapture log;
  // The only rename before the expectations is the move to ".corrupt", which uses up this one-time
  // fault. The save below is therefore refused by the store itself, not by the fault.
  ScopedFileFault fault({FileStep::Rename, 1, EROFS, false});
  PreferenceStore prefs(path());
  EXPECT_TRUE(log.Contains("could not be moved aside", LogLevel::Error));
  EXPECT_FALSE(log.Contains("kept as"));
  prefs.SetInt("volume", 1);
  EXPECT_FALSE(prefs.Save());
  EXPECT_EQ(ReadTextFile(path()), "{\"volume\": ");
  EXPECT_FALSE(std::filesystem::exists(path() + ".corrupt"));
}

TEST_F(PreferenceStoreTest, OpeningRemovesTemporaryFilesOfAnInterruptedSave) {
  WriteRaw(path(), "{\"volume\": 3}");
  // A torn file with a different value: getting 3 below shows that it was neither loaded nor moved
  // over the real file.
  WriteRaw(dir_ / ".prefs.json.tmp-Q1w2E3", "{\"volume\": 9");
  PreferenceStore prefs(path());
  EXPECT_EQ(prefs.GetInt("volume"), 3);
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".prefs.json.tmp-Q1w2E3"));
}

}  // namespace
}  // namespace engine::platform
