// Starts the real program headless as a child process, the way the kill loop and the soak
// player drive it: on one script, in one data folder, its stderr (the log) into a file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace program_child {

// Forks and runs `program --headless --scene SCENE --data-dir DATA --script SCRIPT` (and
// `--content-dir` when given); stdout goes to /dev/null, stderr to `err_path`, emptied first
// unless `append`. Returns the child's pid (or -1 when the fork failed).
inline pid_t StartHeadless(const std::string& program, const std::string& scene, const std::string& data,
                           const std::string& script, const std::string& content_dir,
                           const std::string& err_path, bool append) {
  std::vector<std::string> args = {program,      "--headless", "--scene",  scene,
                                   "--data-dir", data,         "--script", script};
  if (!content_dir.empty()) {
    args.push_back("--content-dir");
    args.push_back(content_dir);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_WRONLY);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    if (null_fd >= 0) ::dup2(null_fd, 1);
    if (err_fd >= 0) ::dup2(err_fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace program_child
