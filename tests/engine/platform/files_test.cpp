// Tests of file reads and durable atomic writes, including failures and crash leftovers.
#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/temp_dir.h"

namespace engine::platform {
namespace {

using test_support::TempDir;

// Checks reading, atomic writing, copying, moving aside and cleaning up on real files, with a new
// temporary folder in each test that touches the disk. WriteRaw plants files without going through
// the code under test, and Names lists what is left, so a forgotten temporary file shows up.
// Failures come from the shape of a path or from ScopedFileFault, which makes a chosen call of a
// chosen step fail. Most checks ask three things after a failure: what was reported, what the
// target holds and what else lies in the folder.
void WriteRaw(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Sorted because directory_iterator gives no fixed order. Names starting with a dot are listed
// too, which is how hidden temporary files are noticed.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilesTest, WriteCreatesThenReplacesAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(path, "first"));
  EXPECT_EQ(ReadTextFile(path), "first");
  // The explicit length keeps all five bytes; without it the string would end at the zero byte
  // after "a".
  std::string binary("a\0b\n\xff", 5);
  ASSERT_TRUE(WriteFileAtomic(path, binary));
  EXPECT_EQ(ReadTextFile(path), binary);
  // An empty file reads back as an empty string, which differs from the nullopt of a failed read.
  ASSERT_TRUE(WriteFileAtomic(path, ""));
  EXPECT_EQ(ReadTextFile(path), "");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.json"});
}

TEST(FilesTest, LargeContentRoundTrips) {
  TempDir dir;
  // The extra 17 bytes make the size no multiple of a usual buffer, so the last piece is a partial
  // one.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // The cast keeps the low eight bits. As 31 is odd, every 256 bytes run through all byte values,
  // so zero bytes and newlines occur throughout.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  ASSERT_TRUE(WriteFileAtomic(dir / "big", big));
  EXPECT_EQ(ReadTextFile(dir / "big"), big);
}

// Root ignores permission bits, so failures are provoked through the shape of the path.
TEST(FilesTest, FailedWriteNamesPathAndReasonAndLeavesTargetAndFolderAlone) {
  TempDir dir;
  WriteRaw(dir / "plain", "not a folder");
  std::filesystem::create_directory(dir / "taken");
  // With a file inside, the folder can be replaced neither by a rename nor by removing it as an
  // empty folder.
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
    // The error carries the path the caller gave, even when the step that failed worked on a
    // temporary file.
    EXPECT_EQ(error.path, c.path);
    EXPECT_EQ(error.reason, c.reason);
  }
  EXPECT_EQ(ReadTextFile(dir / "plain"), "not a folder");
  EXPECT_EQ(ReadTextFile(dir / "taken/inside"), "keep");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"plain", "taken"}));
}

TEST(FilesTest, StaleTemporaryFileFromACrashNeverReplacesTheTarget) {
  TempDir dir;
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
  // Writing neither reuses nor deletes leftovers. Removing them is the separate job of
  // RemoveStrayTemporaryFiles.
  for (const std::string& name : stale) EXPECT_EQ(ReadTextFile(dir / name), "torn") << name;
}

TEST(FilesTest, ReadFailuresReportPathAndReason) {
  TempDir dir;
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
  TempDir dir;
  const std::string a = dir / "a", b = dir / "b";
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(FileExists(dir.path()));  // a folder is not a file
  ASSERT_TRUE(WriteFileAtomic(a, "payload"));
  EXPECT_TRUE(FileExists(a));
  // Longer than "payload", so a copy that overwrote without truncating would leave a tail of the
  // old text.
  WriteRaw(b, "older and longer content");
  ASSERT_TRUE(CopyFile(a, b));
  EXPECT_EQ(ReadTextFile(b), "payload");
  EXPECT_EQ(ReadTextFile(a), "payload");
  FileError error;
  EXPECT_FALSE(CopyFile(dir / "none", b, &error));
  // For a missing source the error names the source, and the target keeps what it had.
  EXPECT_EQ(error.path, dir / "none");
  EXPECT_EQ(ReadTextFile(b), "payload");
  EXPECT_TRUE(DeleteFile(a));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(DeleteFile(a));  // already gone
  // A missing file counts as deleted, but a folder is refused and reported.
  EXPECT_FALSE(DeleteFile(dir.path(), &error));
  EXPECT_EQ(error.path, dir.path());
}

TEST(FilesTest, MakeDirectoriesCreatesParentsAndRefusesAFile) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectories(dir / "x/y/z"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y/z"));
  // Folders that already exist are a success, so callers may repeat the call.
  EXPECT_TRUE(MakeDirectories(dir / "x/y/z"));
  WriteRaw(dir / "file", "");
  FileError error;
  EXPECT_FALSE(MakeDirectories(dir / "file", &error));
  EXPECT_EQ(error.path, dir / "file");
  EXPECT_FALSE(error.reason.empty());
  // Here the file blocks the way as a parent, while above it stood at the requested path itself.
  EXPECT_FALSE(MakeDirectories(dir / "file/sub", &error));
}

// Every step of a durable write failed through the seam: the target keeps its old content (or,
// when only the folder flush fails, the new one), the error names the cause, no temporary file
// is left, and a fault set once lets the next write through while a persistent one does not.
TEST(FilesTest, InjectedFaultsFailTheNamedStepAndLeaveTheTargetWhole) {
  struct Case {
    FileStep step;
    int error;
    // True makes the step fail from the chosen call onwards; false makes it fail just once.
    bool persistent;
    bool replaced;  // the new content is in place despite the failure
  } cases[] = {
      {FileStep::Create, ENOSPC, false, false},   {FileStep::Write, ENOSPC, false, false},
      {FileStep::Write, EIO, true, false},        {FileStep::Fsync, EIO, false, false},
      {FileStep::Fsync, EROFS, true, false},      {FileStep::Rename, EROFS, false, false},
      {FileStep::Rename, EIO, true, false},       {FileStep::FolderSync, EIO, false, true},
      {FileStep::FolderSync, ENOSPC, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(std::strerror(c.error)) + " at step " +
                 std::to_string(static_cast<int>(c.step)) + (c.persistent ? " from then on" : " once"));
    TempDir dir;
    const std::string path = dir / "save.json";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    // Set after the first write, so call number 1 is the first one made by the write of "new".
    ScopedFileFault fault({c.step, 1, c.error, c.persistent});
    FileError error;
    EXPECT_FALSE(WriteFileAtomic(path, "new", &error));
    EXPECT_EQ(error.path, path);
    // Searched for inside the reason, so the message may hold more than the system's text.
    EXPECT_NE(error.reason.find(std::strerror(c.error)), std::string::npos) << error.reason;
    // The folder is flushed after the rename, so a failure there reports false although the new
    // content is already in place.
    EXPECT_EQ(ReadTextFile(path), c.replaced ? "new" : "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.json"});
    EXPECT_EQ(WriteFileAtomic(path, "next"), !c.persistent);
    // A persistent fault in Write, Fsync or Rename keeps "old" through both attempts. With a
    // persistent FolderSync fault each write returns false, yet its content arrives, so "next" is
    // read.
    EXPECT_EQ(ReadTextFile(path), c.persistent ? (c.replaced ? "next" : "old") : "next");
  }
}

TEST(FilesTest, FaultHitsOnlyTheNthCallOfItsStep) {
  TempDir dir;
  const std::string path = dir / "f";
  // Each write renames once, so the third write is the one to fail. The fourth passes because the
  // fault is not persistent.
  ScopedFileFault fault({FileStep::Rename, 3, EIO, false});
  EXPECT_TRUE(WriteFileAtomic(path, "1"));
  EXPECT_TRUE(WriteFileAtomic(path, "2"));
  EXPECT_FALSE(WriteFileAtomic(path, "3"));
  EXPECT_TRUE(WriteFileAtomic(path, "4"));
  EXPECT_EQ(ReadTextFile(path), "4");

  // The read just before this does not count, as counting starts when the fault is set. The next
  // read fails and the one after it succeeds.
  ScopedFileFault read_fault({FileStep::Read, 1, EACCES, false});
  FileError error;
  EXPECT_EQ(ReadTextFile(path, &error), std::nullopt);
  EXPECT_EQ(error.reason, std::strerror(EACCES));
  EXPECT_EQ(ReadTextFile(path), "4");
}

TEST(FilesTest, PathStateTellsMissingFromUnexaminable) {
  TempDir dir;
  WriteRaw(dir / "file", "x");
  // A missing parent still means Missing, since the file surely is not there. A plain file used as
  // a folder gives Error, so callers can tell "not there" from "could not look".
  struct Case {
    std::string path;
    PathState state;
  } cases[] = {
      {dir / "file", PathState::RegularFile},      {dir / "absent", PathState::Missing},
      {dir / "absent/deeper", PathState::Missing}, {dir.path(), PathState::NotAFile},
      {dir / "file/inside", PathState::Error},  // a file where a folder should be
  };
  for (const Case& c : cases) {
    FileError error;
    EXPECT_EQ(GetPathState(c.path, &error), c.state) << c.path;
    if (c.state == PathState::Error) {
      EXPECT_EQ(error.reason, "Not a directory");
    }
  }
}

TEST(FilesTest, MoveAsideNumbersCopiesAndNeverOverwritesOne) {
  TempDir dir;
  const std::string path = dir / "save.json";
  const std::vector<std::string> expected = {path + ".bad", path + ".bad.1", path + ".bad.2"};
  for (size_t i = 0; i < expected.size(); ++i) {
    // Different text in each round lets the loop below prove that every copy still holds its own
    // damage and none was overwritten.
    WriteRaw(path, "damage " + std::to_string(i));
    FileError error;
    EXPECT_EQ(MoveAside(path, ".bad", &error), expected[i]) << error.reason;
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(ReadTextFile(expected[i]), "damage " + std::to_string(i));

  // A failed rename leaves the file where it was.
  WriteRaw(path, "stays");
  // Persistent, so MoveAside cannot succeed by trying again under another number.
  ScopedFileFault fault({FileStep::Rename, 1, EROFS, true});
  FileError error;
  EXPECT_EQ(MoveAside(path, ".bad", &error), std::nullopt);
  EXPECT_EQ(error.reason, std::strerror(EROFS));
  EXPECT_EQ(ReadTextFile(path), "stays");
  EXPECT_FALSE(std::filesystem::exists(path + ".bad.3"));
}

TEST(FilesTest, StrayTemporaryFilesAreRemovedAndNothingElse) {
  TempDir dir;
  const std::string path = dir / "prefs.json";
  WriteRaw(path, "real");
  // A stray name is a dot, the target's name, ".tmp-" and at least one more character. The kept
  // list differs in one point each: no leading dot, nothing after the dash, another target.
  const std::vector<std::string> stray = {".prefs.json.tmp-AAAAAA", ".prefs.json.tmp-x1"};
  const std::vector<std::string> kept = {"prefs.json", "prefs.json.tmp", ".prefs.json.tmp-",
                                         ".other.json.tmp-AAAAAA", "prefs.json.corrupt"};
  for (const std::string& name : stray) WriteRaw(dir / name, "torn");
  // Skips the target, which already holds "real" and is compared at the end.
  for (const std::string& name : kept)
    if (name != "prefs.json") WriteRaw(dir / name, "keep");
  // Its name fits the pattern, but it is a folder and so must stay.
  std::filesystem::create_directory(dir / ".prefs.json.tmp-folder");

  std::vector<std::string> removed = RemoveStrayTemporaryFiles(path);
  // Sorted so the check does not depend on the order of the folder listing. The stray list above
  // is already in sorted order.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, stray);
  std::vector<std::string> left = kept;
  left.push_back(".prefs.json.tmp-folder");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Names(dir.path()), left);
  EXPECT_EQ(ReadTextFile(path), "real");
  EXPECT_TRUE(RemoveStrayTemporaryFiles(dir / "missing/x").empty());
}

TEST(FilesTest, JoinPathPutsExactlyOneSlashBetween) {
  // Slashes on both sides of the joint shrink to one, and a lone "/" stays the root. When one part
  // is empty the other comes back alone, since an added slash would turn "prefs.json" into a path
  // from the root.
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
