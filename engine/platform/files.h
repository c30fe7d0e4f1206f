// Whole-file reads and durable writes. A write goes to a temporary file in the same
// folder, is flushed to disk, renamed over the target, and the folder is flushed, so a
// crash or power loss leaves either the old or the new file, never a torn one.
#pragma once

#include <optional>
#include <string>

namespace engine::platform {

struct FileError {
  std::string path;
  std::string reason;  // human-readable, e.g. from strerror
};

bool FileExists(const std::string& path);
// The whole file, or nullopt with `error` filled (when given) when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, FileError* error = nullptr);
// Durable replace as described above. On failure the previous file is untouched.
bool WriteFileAtomic(const std::string& path, const std::string& content, FileError* error = nullptr);
// A file that does not exist counts as deleted.
bool DeleteFile(const std::string& path, FileError* error = nullptr);
// Copies `from` to `to`, replacing it (used to keep a damaged file beside for inspection).
bool CopyFile(const std::string& from, const std::string& to, FileError* error = nullptr);
// Creates the folder and any missing parents; an existing folder is fine.
bool MakeDirectories(const std::string& path, FileError* error = nullptr);
// Joins with one '/' between.
std::string JoinPath(const std::string& a, const std::string& b);

}  // namespace engine::platform
