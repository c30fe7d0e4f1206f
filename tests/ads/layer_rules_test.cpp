// The ad layer's own rules: services know only the engine; analytics knows services and the
// engine; ads knows analytics, services and the engine; none of them reaches the game, the
// game's UI toolkit or the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(AdLayerRules, IncludesStayInsideTheAdLayers) {
  const std::map<std::string, std::set<std::string>> allowed = {
      {"services", {"services", "engine"}},
      {"analytics", {"analytics", "services", "engine"}},
      {"ads", {"ads", "analytics", "services", "engine"}},
  };
  const std::regex include_line(R"(^\s*#\s*include\s+"([^"/]+)/[^"]*\")");
  int files = 0;
  for (const auto& [folder, may] : allowed) {
    const fs::path root = fs::path(SW_SOURCE_DIR) / folder;
    ASSERT_TRUE(fs::exists(root)) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, include_line)) continue;
        EXPECT_TRUE(may.count(m[1].str())) << entry.path().string() << " includes " << m[1].str() << "/...";
      }
    }
  }
  EXPECT_GT(files, 10);
}

}  // namespace
