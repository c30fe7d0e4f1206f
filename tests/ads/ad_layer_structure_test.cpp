// The ad layer stays in parts: the controller is included only by the registration (and the
// program above the layer), and no file of ads/ includes its way back to itself. A file and
// its header count as one unit, as they are read together.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::map<std::string, std::set<std::string>> edges;         // unit -> units it includes ("ads/x")
  std::map<std::string, std::vector<std::string>> includers;  // included file -> files including it
};

// Every .h and .cpp under `root`/ads, by unit.
Layer Read(const fs::path& root) {
  Layer layer;
  const std::regex include(R"re(^\s*#\s*include\s+"(ads/[^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(root / "ads")) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    const std::string file = fs::relative(p, root).generic_string();
    const std::string unit = fs::path(file).replace_extension().generic_string();
    layer.edges[unit];
    std::ifstream in(p);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = fs::path(m[1].str()).replace_extension().generic_string();
      layer.includers[m[1].str()].push_back(file);
      if (target != unit) layer.edges[unit].insert(target);
    }
  }
  return layer;
}

// The units of one include circle, or empty.
std::vector<std::string> Circle(const Layer& layer) {
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path, found;
  std::function<bool(const std::string&)> visit = [&](const std::string& u) {
    state[u] = 1;
    path.push_back(u);
    auto it = layer.edges.find(u);
    if (it != layer.edges.end())
      for (const std::string& v : it->second) {
        if (state[v] == 1) {
          found.assign(std::find(path.begin(), path.end(), v), path.end());
          return true;
        }
        if (state[v] == 0 && visit(v)) return true;
      }
    path.pop_back();
    state[u] = 2;
    return false;
  };
  for (const auto& [u, _] : layer.edges)
    if (state[u] == 0 && visit(u)) return found;
  return {};
}

std::string Join(const std::vector<std::string>& v) {
  std::ostringstream out;
  for (const std::string& s : v) out << s << " ";
  return out.str();
}

TEST(AdLayerStructure, OnlyTheRegistrationIncludesTheControllerAndNoFileIncludesItsWayBack) {
  const Layer layer = Read(SW_SOURCE_DIR);
  ASSERT_GT(layer.edges.size(), 20u);
  std::vector<std::string> includers = layer.includers.at("ads/ad_controller.h");
  std::erase(includers, "ads/ad_controller.cpp");
  EXPECT_EQ(includers, std::vector<std::string>{"ads/register_ads.cpp"});
  EXPECT_EQ(Circle(layer), std::vector<std::string>{});
}

TEST(AdLayerStructure, APartThatIncludesTheControllerIsCaught) {
  // A copy of the layer where the full-screen part reaches back for the controller.
  char tmpl[] = "/tmp/sablewick-adlayer-XXXXXX";
  const fs::path copy = mkdtemp(tmpl);
  fs::copy(fs::path(SW_SOURCE_DIR) / "ads", copy / "ads", fs::copy_options::recursive);
  {
    std::ofstream out(copy / "ads" / "full_screen_ads.cpp", std::ios::app);
    out << "\n#include \"ads/ad_controller.h\"\n";
  }
  const Layer layer = Read(copy);
  const std::vector<std::string> circle = Circle(layer);
  EXPECT_FALSE(circle.empty());
  EXPECT_NE(Join(circle).find("ads/ad_controller"), std::string::npos) << Join(circle);
  EXPECT_NE(Join(circle).find("ads/full_screen_ads"), std::string::npos) << Join(circle);
  EXPECT_EQ(layer.includers.at("ads/ad_controller.h").size(), 3u);
  fs::remove_all(copy);
}

}  // namespace
