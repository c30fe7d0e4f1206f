// Whole-file reads and durable writes. A write goes to a temporary file in the same
// folder, is flushed to disk, renamed over the target, and the folder is flushed, so a
// crash or power loss leaves either the old or the new file, never a torn one.
// Tests can make any step of a write (or a read) fail through the fault seam at the end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

struct FileError {
  std::string path;
  std::string reason;  // human-readable, e.g. from strerror
};

// Largest file ReadTextFile reads. Every loader of outside data (scenes, templates, scripts,
// the save file, preferences) reads through it, so a hostile file cannot take all memory.
inline constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

bool FileExists(const std::string& path);

// What is at a path, without reading it. `Error` means the path could not be examined (the
// reason is in `error`); a broken folder on the way is an error too, not "missing".
enum class PathState { Missing, RegularFile, NotAFile, Error };
PathState GetPathState(const std::string& path, FileError* error = nullptr);
// The whole file (a regular file of at most kMaxReadBytes), or nullopt with `error` filled
// (when given) when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, FileError* error = nullptr);
// The whole file when it is a regular file of at most `max_bytes`. A folder, FIFO, socket or
// device is refused at once (never waited on or read without end), and so is a larger file.
std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t max_bytes,
                                        FileError* error = nullptr);
// Durable replace as described above. On a failure before the rename the previous file is
// untouched; when only the final folder flush fails the new file is in place but may not
// survive a power loss, and that is reported as a failure too.
bool WriteFileAtomic(const std::string& path, const std::string& content, FileError* error = nullptr);
// Moves `path` aside by renaming it (no space needed) to `path + suffix`, or, when that name is
// taken, `path + suffix + ".1"`, ".2", ...: an earlier copy is never overwritten. Returns the
// new name, or nullopt with `error` filled when the file could not be moved (it stays as it was).
std::optional<std::string> MoveAside(const std::string& path, const std::string& suffix,
                                     FileError* error = nullptr);
// Removes the temporary files an interrupted WriteFileAtomic(path, ...) may have left beside
// `path` (".<name>.tmp-*"). Returns the names removed; never touches `path` itself.
std::vector<std::string> RemoveStrayTemporaryFiles(const std::string& path);
// A file that does not exist counts as deleted.
bool DeleteFile(const std::string& path, FileError* error = nullptr);
// Copies `from` to `to`, replacing it (used to keep a damaged file beside for inspection).
bool CopyFile(const std::string& from, const std::string& to, FileError* error = nullptr);
// Creates the folder and any missing parents; an existing folder is fine.
bool MakeDirectories(const std::string& path, FileError* error = nullptr);
// Joins with one '/' between.
std::string JoinPath(const std::string& a, const std::string& b);

// Fault seam for tests. A fault makes the `nth` call (counted from 1 after it is set) of one
// step fail with `error` (an errno value such as ENOSPC, EIO or EROFS): once, or from then on
// when `persistent`. Steps of one durable write in order: Create (the temporary file), Write,
// Fsync, Rename, FolderSync; Read is the opening of a file by ReadTextFile. MoveAside's rename
// counts as Rename.
enum class FileStep { Create, Write, Fsync, Rename, FolderSync, Read };
struct FileFault {
  FileStep step = FileStep::Write;
  int nth = 1;
  int error = 0;
  bool persistent = false;
};
void InjectFileFault(const FileFault& fault);
void ClearFileFaults();
// Sets a fault for the lifetime of the object.
class ScopedFileFault {
 public:
  explicit ScopedFileFault(const FileFault& fault) { InjectFileFault(fault); }
  ~ScopedFileFault() { ClearFileFaults(); }
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;
};

}  // namespace engine::platform
