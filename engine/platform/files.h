// Whole-file reads and durable writes. A write goes to a temporary file in the same
// folder, is flushed to disk, renamed over the target, and the folder is flushed, so a
// crash or power loss leaves either the old or the new file, never a torn one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine::platform {

struct FileError {
  std::string path;
  std::string reason;  // human-readable, e.g. from strerror
};

// Largest file ReadTextFile reads. Every loader of outside data (scenes, templates, scripts,
// the save file, preferences) reads through it, so a hostile file cannot take all memory.
inline constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

bool FileExists(const std::string& path);
// The whole file (a regular file of at most kMaxReadBytes), or nullopt with `error` filled
// (when given) when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, FileError* error = nullptr);
// The whole file when it is a regular file of at most `max_bytes`. A folder, FIFO, socket or
// device is refused at once (never waited on or read without end), and so is a larger file.
std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t max_bytes,
                                        FileError* error = nullptr);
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
