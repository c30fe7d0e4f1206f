// Tests of the preference store: typed values, saving, malformed files, the process-wide store.
#include "engine/platform/preference_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine::platform {
namespace {

using testing::TempFolder;

void WriteRaw(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_ / "prefs.json"; }
  TempFolder dir_;
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveSaveAndReload) {
  {
    PreferenceStore prefs(path());
    prefs.SetInt("Controls", 2);
    prefs.SetInt("Lowest", std::numeric_limits<int>::min());
    prefs.SetFloat("Volume", 0.1f);
    prefs.SetFloat("Whole", 3.0f);  // must come back a float, not an int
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
  EXPECT_EQ(prefs.GetString("Empty", "default"), "");
}

TEST_F(PreferenceStoreTest, NothingReachesTheFileBeforeSave) {
  PreferenceStore prefs(path());
  prefs.SetInt("ADS_KEY", 0);
  EXPECT_FALSE(FileExists(path()));
  ASSERT_TRUE(prefs.Save());
  prefs.SetInt("ADS_KEY", 1);
  prefs.DeleteAll();
  EXPECT_EQ(PreferenceStore(path()).GetInt("ADS_KEY", 7), 0);
}

TEST_F(PreferenceStoreTest, WrongTypeOrMissingKeyGivesTheDefault) {
  PreferenceStore prefs(path());
  prefs.SetInt("i", 5);
  prefs.SetFloat("f", 2.5f);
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
  prefs.DeleteKey("never there");
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_TRUE(prefs.HasKey("b"));
  ASSERT_TRUE(prefs.Save());
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("b"));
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
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    WriteRaw(path(), text);
    LogCapture log;
    PreferenceStore prefs(path());
    EXPECT_TRUE(log.Contains(path(), LogLevel::Error));
    EXPECT_TRUE(log.Contains("malformed", LogLevel::Error));
    EXPECT_FALSE(prefs.HasKey("Controls"));
    EXPECT_EQ(ReadTextFile(path() + ".corrupt"), text);
    // The store works normally afterwards and Save() replaces the bad file.
    prefs.SetInt("Controls", 3);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PreferenceStore(path()).GetInt("Controls"), 3);
  }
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
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferenceStoreTest, FailedSaveReportsPathAndReason) {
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
  ResetPreferences();
  Preferences().SetInt("IsFirsttime", 1);
  EXPECT_EQ(Preferences().path(), path());
  ASSERT_TRUE(Preferences().Save());
  Preferences().SetInt("IsFirsttime", 5);  // unsaved: lost on reset, as on a restart
  ResetPreferences();
  EXPECT_EQ(Preferences().GetInt("IsFirsttime"), 1);
  ResetPreferences();
  SetPersistentDataPath("");
}

}  // namespace
}  // namespace engine::platform
