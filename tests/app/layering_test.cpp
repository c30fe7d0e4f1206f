// Keeps the layers pointing downward: the engine knows nothing of the game, each engine
// module includes only the modules it links, and no library reaches up into the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself (the same as the CMake link dependencies).
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"engine/core", {}},
    {"engine/scene_file", {"engine/core", "engine/platform"}},
    {"engine/platform", {"engine/core"}},
    {"engine/ui", {"engine/core", "engine/scene_file"}},
    {"engine/tween", {"engine/core", "engine/scene_file", "engine/ui"}},
    {"engine/input", {"engine/core"}},
    {"engine/audio", {"engine/core", "engine/scene_file", "engine/platform"}},
    {"engine/physics", {"engine/core", "engine/scene_file", "engine/input", "engine/audio", "engine/platform"}},
    {"engine/render", {"engine/core", "engine/scene_file", "engine/ui", "engine/platform"}},
    {"engine/fx",
     {"engine/core", "engine/scene_file", "engine/render", "engine/physics", "engine/ui", "engine/platform",
      "engine/input", "engine/audio"}},
};
const std::set<std::string> kAboveEngine = {"services", "game", "ui", "ads", "analytics", "app"};

// "engine/core" for "engine/core/x.h", "game" for "game/state/x.h".
std::string FolderOf(const std::string& include) {
  if (include.rfind("engine/", 0) == 0) {
    const size_t slash = include.find('/', 7);
    return slash == std::string::npos ? include : include.substr(0, slash);
  }
  return include.substr(0, include.find('/'));
}

TEST(Layering, IncludesOnlyPointDownward) {
  const fs::path root = SW_SOURCE_DIR;
  const std::regex include_line(R"(^\s*#\s*include\s+"([^"]+)\")");
  int files = 0;
  for (const char* top : {"engine", "services", "game", "ui", "ads", "analytics"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      ++files;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      const std::string own = FolderOf(rel);
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, include_line)) continue;
        const std::string target = FolderOf(m[1].str());
        if (target == own) continue;
        if (own.rfind("engine/", 0) == 0) {
          EXPECT_FALSE(kAboveEngine.count(target)) << rel << " includes " << m[1];
          if (target.rfind("engine/", 0) == 0) {
            EXPECT_TRUE(kAllowed.at(own).count(target)) << rel << " includes " << m[1];
          }
        } else {
          EXPECT_NE(target, "app") << rel << " includes " << m[1];
          if (own == "services") {
            EXPECT_TRUE(target.rfind("engine/", 0) == 0) << rel << " includes " << m[1];
          }
        }
      }
    }
  }
  EXPECT_GT(files, 100);
}

}  // namespace
