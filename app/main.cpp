// sablewick: the game program. See README.md for the options.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  // The whole command line is parsed before help is looked at, so a bad option next to --help is
  // still a usage error.
  auto options = app::ParseOptions(args, &error);
  if (!options) {
    std::fprintf(stderr, "sablewick: %s\nTry sablewick --help\n", error.c_str());
    return app::kUsageError;
  }
  // Help wins when --version is given too.
  if (options->help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return app::kOk;
  }
  if (options->version) {
    std::printf("Sablewick %s\n", SW_VERSION);
    return app::kOk;
  }
  return app::RunGame(*options);
}
