// Tests of file reads and durable atomic writes, including failures and crash leftovers.
#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/engine/platform/temp_folder.h"

namespace engine::platform {
namespace {

using testing::TempFolder;

void WriteRaw(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilesTest, WriteCreatesThenReplacesAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const std::string path = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(path, "first"));
  EXPECT_EQ(ReadTextFile(path), "first");
  std::string binary("a\0b\n\xff", 5);
  ASSERT_TRUE(WriteFileAtomic(path, binary));
  EXPECT_EQ(ReadTextFile(path), binary);
  ASSERT_TRUE(WriteFileAtomic(path, ""));
  EXPECT_EQ(ReadTextFile(path), "");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.json"});
}

TEST(FilesTest, LargeContentRoundTrips) {
  TempFolder dir;
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  ASSERT_TRUE(WriteFileAtomic(dir / "big", big));
  EXPECT_EQ(ReadTextFile(dir / "big"), big);
}

// Root ignores permission bits, so failures are provoked through the shape of the path.
TEST(FilesTest, FailedWriteNamesPathAndReasonAndLeavesTargetAndFolderAlone) {
  TempFolder dir;
  WriteRaw(dir / "plain", "not a folder");
  std::filesystem::create_directory(dir / "taken");
  WriteRaw(dir / "taken/inside", "keep");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir / "plain/save.json", "Not a directory"},
      {dir / "missing/save.json", "No such file or directory"},
      {dir / "taken", "Is a directory"},  // rename of a file over a folder fails after the temp is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileError error;
    EXPECT_FALSE(WriteFileAtomic(c.path, "new", &error));
    EXPECT_EQ(error.path, c.path);
    EXPECT_EQ(error.reason, c.reason);
  }
  EXPECT_EQ(ReadTextFile(dir / "plain"), "not a folder");
  EXPECT_EQ(ReadTextFile(dir / "taken/inside"), "keep");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"plain", "taken"}));
}

TEST(FilesTest, StaleTemporaryFileFromACrashNeverReplacesTheTarget) {
  TempFolder dir;
  const std::string path = dir / "prefs.json";
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  // What a crash between writing and renaming leaves behind, under any likely temporary name.
  const std::vector<std::string> stale = {".prefs.json.tmp-AAAAAA", "prefs.json.tmp", ".prefs.json.tmp"};
  for (const std::string& name : stale) WriteRaw(dir / name, "torn");
  EXPECT_EQ(ReadTextFile(path), "old");
  ASSERT_TRUE(WriteFileAtomic(path, "new"));
  EXPECT_EQ(ReadTextFile(path), "new");
  ASSERT_TRUE(WriteFileAtomic(path, "newer"));
  EXPECT_EQ(ReadTextFile(path), "newer");
  for (const std::string& name : stale) EXPECT_EQ(ReadTextFile(dir / name), "torn") << name;
}

TEST(FilesTest, ReadFailuresReportPathAndReason) {
  TempFolder dir;
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir / "absent", "No such file or directory"},
      {dir.path(), "Is a directory"},
  };
  for (const Case& c : cases) {
    FileError error;
    EXPECT_EQ(ReadTextFile(c.path, &error), std::nullopt);
    EXPECT_EQ(error.path, c.path);
    EXPECT_EQ(error.reason, c.reason);
  }
  EXPECT_EQ(ReadTextFile(dir / "absent"), std::nullopt);  // without an error record too
}

TEST(FilesTest, ExistsDeleteAndCopy) {
  TempFolder dir;
  const std::string a = dir / "a", b = dir / "b";
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(FileExists(dir.path()));  // a folder is not a file
  ASSERT_TRUE(WriteFileAtomic(a, "payload"));
  EXPECT_TRUE(FileExists(a));
  WriteRaw(b, "older and longer content");
  ASSERT_TRUE(CopyFile(a, b));
  EXPECT_EQ(ReadTextFile(b), "payload");
  EXPECT_EQ(ReadTextFile(a), "payload");
  FileError error;
  EXPECT_FALSE(CopyFile(dir / "none", b, &error));
  EXPECT_EQ(error.path, dir / "none");
  EXPECT_EQ(ReadTextFile(b), "payload");
  EXPECT_TRUE(DeleteFile(a));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(DeleteFile(a));  // already gone
  EXPECT_FALSE(DeleteFile(dir.path(), &error));
  EXPECT_EQ(error.path, dir.path());
}

TEST(FilesTest, MakeDirectoriesCreatesParentsAndRefusesAFile) {
  TempFolder dir;
  ASSERT_TRUE(MakeDirectories(dir / "x/y/z"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y/z"));
  EXPECT_TRUE(MakeDirectories(dir / "x/y/z"));
  WriteRaw(dir / "file", "");
  FileError error;
  EXPECT_FALSE(MakeDirectories(dir / "file", &error));
  EXPECT_EQ(error.path, dir / "file");
  EXPECT_FALSE(error.reason.empty());
  EXPECT_FALSE(MakeDirectories(dir / "file/sub", &error));
}

TEST(FilesTest, JoinPathPutsExactlyOneSlashBetween) {
  struct Case {
    std::string a, b, joined;
  } cases[] = {
      {"data", "prefs.json", "data/prefs.json"},
      {"data/", "prefs.json", "data/prefs.json"},
      {"data//", "/prefs.json", "data/prefs.json"},
      {"/", "tmp", "/tmp"},
      {"", "prefs.json", "prefs.json"},
      {"data", "", "data"},
      {"a/b", "c/d", "a/b/c/d"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

}  // namespace
}  // namespace engine::platform
