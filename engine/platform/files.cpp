// Whole-file reads and durable writes on POSIX calls, so every failure has an errno to report.
#include "engine/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/core/log.h"

namespace engine::platform {
namespace {

// The faults tests have set, each with the calls of its step counted so far.
struct FaultTable {
  std::mutex mutex;
  struct Entry {
    FileFault fault;
    int calls = 0;
  };
  std::vector<Entry> entries;
};

FaultTable& Faults() {
  static FaultTable table;
  return table;
}

// The errno an injected fault gives this call of `step`, or 0 when it goes ahead.
int InjectedError(FileStep step) {
  FaultTable& t = Faults();
  std::lock_guard lock(t.mutex);
  int error = 0;
  for (auto& e : t.entries) {
    if (e.fault.step != step) continue;
    ++e.calls;
    const bool hit = e.fault.persistent ? e.calls >= e.fault.nth : e.calls == e.fault.nth;
    if (hit && error == 0) error = e.fault.error ? e.fault.error : EIO;
  }
  return error;
}

// Runs a system call unless a fault is injected for `step`; then fails it with that errno.
template <typename Call>
auto Step(FileStep step, Call call) -> decltype(call()) {
  if (const int err = InjectedError(step)) {
    errno = err;
    return -1;
  }
  return call();
}

bool Fail(FileError* error, const std::string& path, const std::string& reason) {
  if (error) *error = {path, reason};
  return false;
}

bool FailErrno(FileError* error, const std::string& path, int err) {
  return Fail(error, path, std::strerror(err));
}

std::string ParentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all of `content`, retrying short writes and interrupted calls.
bool WriteAll(int fd, const std::string& content) {
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t n = Step(FileStep::Write, [&] { return ::write(fd, data, left); });
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  if (const int err = InjectedError(FileStep::FolderSync)) {
    errno = err;
    return false;
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

// Six letters or digits, different for every call in this process and unlikely to repeat across
// processes: the process id and a counter, mixed with the clock.
std::string TempSuffix() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
                    static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) *
                        0x9e3779b97f4a7c15ull;
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(6, 'x');
  for (char& c : out) {
    x ^= x >> 29;
    x *= 0xbf58476d1ce4e5b9ull;
    c = kLetters[(x >> 40) % 62];
  }
  return out;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Renames without replacing an existing `to`; false with errno EEXIST when it is taken.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (const int err = InjectedError(FileStep::Rename)) {
    errno = err;
    return false;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
  if (errno == EEXIST) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

PathState GetPathState(const std::string& path, FileError* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) ? PathState::RegularFile : PathState::NotAFile;
  if (errno == ENOENT) return PathState::Missing;
  FailErrno(error, path, errno);
  return PathState::Error;
}

std::optional<std::string> ReadTextFile(const std::string& path, FileError* error) {
  return ReadFileUpTo(path, kMaxReadBytes, error);
}

std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t max_bytes, FileError* error) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. It has
  // no effect on the regular files that are read below.
  const int fd =
      Step(FileStep::Read, [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) {
    FailErrno(error, path, errno);
    return std::nullopt;
  }
  auto give_up = [&](const std::string& reason) {
    ::close(fd);
    Fail(error, path, reason);
    return std::nullopt;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return give_up(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return give_up(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return give_up("not a regular file");
  const std::string too_large = "larger than " + std::to_string(max_bytes) + " bytes";
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return give_up(too_large);
  std::string content;
  content.reserve(static_cast<size_t>(st.st_size));
  std::vector<char> buffer(64 * 1024);
  // The size can change while the file is read (or be wrong, as in /proc): the limit holds
  // for what is actually read.
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up(std::strerror(errno));
    }
    if (content.size() + static_cast<size_t>(n) > max_bytes) return give_up(too_large);
    content.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return content;
}

bool WriteFileAtomic(const std::string& path, const std::string& content, FileError* error) {
  const std::string folder = ParentFolder(path);
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Fail(error, path, "no file name");

  // A unique name in the target's folder (rename only replaces atomically within one file system),
  // opened exclusively, so a temporary file left by a crash is never reused. It is created with
  // its final permissions (as any new file, under the process's umask), saving a chmod per save.
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = JoinPath(folder, "." + name + ".tmp-" + TempSuffix());
    fd = Step(FileStep::Create,
              [&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return FailErrno(error, path, errno);

  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return FailErrno(error, path, err);
  };
  if (!WriteAll(fd, content)) return abandon(errno);
  if (Step(FileStep::Fsync, [&] { return ::fsync(fd); }) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return FailErrno(error, path, err);
  }
  if (Step(FileStep::Rename, [&] { return ::rename(temp.c_str(), path.c_str()); }) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return FailErrno(error, path, err);
  }
  // The new name is durable only once the folder's entry is flushed too. The file is already
  // replaced at this point, but the caller must know it may not survive a power loss.
  if (!SyncFolder(folder)) {
    return Fail(error, path,
                std::string("written, but the folder could not be flushed: ") + std::strerror(errno));
  }
  return true;
}

std::optional<std::string> MoveAside(const std::string& path, const std::string& suffix, FileError* error) {
  // Numbered names are tried in order; a long run of damaged files ends at a clear error.
  constexpr int kMaxCopies = 1000;
  for (int i = 0; i < kMaxCopies; ++i) {
    const std::string aside = path + suffix + (i == 0 ? std::string() : "." + std::to_string(i));
    if (RenameNoReplace(path, aside)) {
      if (!SyncFolder(ParentFolder(path)))
        LogWarning("Could not flush folder " + ParentFolder(path) + ": " + std::strerror(errno));
      return aside;
    }
    if (errno != EEXIST) {
      FailErrno(error, path, errno);
      return std::nullopt;
    }
  }
  Fail(error, path, std::to_string(kMaxCopies) + " earlier copies are already kept beside it");
  return std::nullopt;
}

std::vector<std::string> RemoveStrayTemporaryFiles(const std::string& path) {
  std::vector<std::string> removed;
  const std::string prefix = "." + BaseName(path) + ".tmp-";
  const std::string folder = ParentFolder(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return removed;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = JoinPath(folder, name);
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(full.c_str()) == 0) removed.push_back(name);
  }
  ::closedir(dir);
  return removed;
}

bool DeleteFile(const std::string& path, FileError* error) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  return FailErrno(error, path, errno);
}

bool CopyFile(const std::string& from, const std::string& to, FileError* error) {
  std::optional<std::string> content = ReadTextFile(from, error);
  if (!content) return false;
  return WriteFileAtomic(to, *content, error);
}

bool MakeDirectories(const std::string& path, FileError* error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return Fail(error, path, ec.message());
  if (!std::filesystem::is_directory(path, ec)) return Fail(error, path, std::strerror(ENOTDIR));
  return true;
}

void InjectFileFault(const FileFault& fault) {
  FaultTable& t = Faults();
  std::lock_guard lock(t.mutex);
  t.entries.push_back({fault, 0});
}

void ClearFileFaults() {
  FaultTable& t = Faults();
  std::lock_guard lock(t.mutex);
  t.entries.clear();
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  size_t a_end = a.size();
  while (a_end > 1 && a[a_end - 1] == '/') --a_end;
  size_t b_start = 0;
  while (b_start < b.size() && b[b_start] == '/') ++b_start;
  if (a_end == 1 && a[0] == '/') return "/" + b.substr(b_start);
  return a.substr(0, a_end) + "/" + b.substr(b_start);
}

}  // namespace engine::platform
