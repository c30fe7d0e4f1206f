// Command line of the sablewick program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  std::string scene;     // empty: the first scene of the build list that exists
  std::string data_dir;  // empty: the platform default
  std::string content_dir;
  std::string script;
  std::string screenshot;
  std::string log_file;
  long frames = -1;  // -1: run until quit
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
};

// Parses argv; on a usage error returns nullopt and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string UsageText();

}  // namespace app
