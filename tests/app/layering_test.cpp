// Keeps the layers pointing downward. Each folder (an engine module, a room of the game, or
// another top folder) includes only the folders its library links, directly or through them,
// as the build's own link lists say (CMake writes them to SW_LAYER_MAP), so no room of the game
// includes a sibling; an outside library's headers only where that library is linked directly
// (so game code never includes SDL, GL or Bullet); and a module's internal/ headers only from
// inside that module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kTops[] = {"engine", "services", "game", "ui_toolkit", "ads", "analytics", "app"};

// Outside libraries (by their CMake target) and the header paths that belong to them.
struct Outside {
  // Compared as text with the names in the link map, so the spelling must match what the build
  // writes there.
  const char* target;
  // Matched against the start of the include path. One header can belong to two entries:
  // SDL_opengl.h starts with both "SDL_" and "SDL_opengl", so a folder that includes it must link
  // SDL2 and GL directly.
  std::vector<std::string> prefixes;
};
const Outside kOutside[] = {
    {"PkgConfig::SDL2", {"SDL.h", "SDL_", "SDL2/"}},
    {"PkgConfig::GL", {"GL/", "GLES", "KHR/", "SDL_opengl"}},
    {"PkgConfig::BULLET", {"btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/", "bullet/"}},
    {"PkgConfig::IMGUI", {"imgui", "backends/imgui", "stb_", "stb/"}},
    {"PkgConfig::CURL", {"curl/"}},
    {"OpenSSL::Crypto", {"openssl/"}},
    {"nlohmann_json::nlohmann_json", {"nlohmann/"}},
};

// The folder whose library holds a path: an engine module or a room of the game
// ("engine/core" for "engine/core/x.h", "game/mission" for "game/mission/hud/x.h", a room's
// sub-folders being part of the room), else the top folder ("ads" for "ads/x.h"); "" for a
// path outside them.
std::string FolderOf(const std::string& path) {
  const std::string top = path.substr(0, path.find('/'));
  bool known = false;
  for (const char* t : kTops) known = known || top == t;
  if (!known || top.size() == path.size()) return "";
  if (top != "engine" && top != "game") return top;
  const size_t module_end = path.find('/', top.size() + 1);
  return module_end == std::string::npos ? top : path.substr(0, module_end);
}

// The rooms of the game: each its own library above game/state, none reaching another.
const char* const kRooms[] = {"game/hideout", "game/mission", "game/lockpick", "game/menus", "game/sounds"};

// The link graph of the build. Outside targets appear only as names in the sets, beside the
// folders.
struct Layers {
  std::map<std::string, std::set<std::string>> links;  // folder -> folders and outside targets

  // Every folder and outside target `folder` reaches through its links.
  std::set<std::string> Reach(const std::string& folder) const {
    // The starting folder is not put in the result unless a cycle leads back to it, so callers
    // compare a folder with itself separately. A name is queued only when first inserted, which
    // makes the walk end even on a cycle.
    std::set<std::string> seen;
    std::vector<std::string> todo = {folder};
    while (!todo.empty()) {
      const std::string f = todo.back();
      todo.pop_back();
      auto it = links.find(f);
      // A name without an entry of its own, such as an outside target, stays in the result but
      // leads no further.
      if (it == links.end()) continue;
      for (const std::string& d : it->second)
        if (seen.insert(d).second) todo.push_back(d);
    }
    return seen;
  }
};

// Reads lines of the form "folder: dep dep". A file that can't be opened gives an empty map, which
// the tests then report as missing layers.
Layers ReadLayers(const std::string& path) {
  Layers layers;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // The first colon ends the folder name, so the double colons in targets such as
    // PkgConfig::SDL2 stay in the dependency part.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream deps(line.substr(colon + 1));
    // Indexing creates the entry even when no dependency follows. Violations needs that, because
    // it reports a folder without an entry as held by no library.
    auto& set = layers.links[line.substr(0, colon)];
    for (std::string d; deps >> d;) set.insert(d);
  }
  return layers;
}

// The include paths of a file: {path, angle brackets}.
std::vector<std::pair<std::string, bool>> Includes(const fs::path& file) {
  std::vector<std::pair<std::string, bool>> found;
  std::ifstream in(file);
  std::string line;
  // A plain text scan without a preprocessor: an include inside an inactive #if branch counts too,
  // while one behind // does not, as its line doesn't start with #.
  while (std::getline(in, line)) {
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] != '#') continue;
    p = line.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || line.compare(p, 7, "include") != 0) continue;
    // An include that names a macro has neither a quote nor a bracket and is skipped.
    p = line.find_first_of("\"<", p + 7);
    if (p == std::string::npos) continue;
    const size_t end = line.find(line[p] == '<' ? '>' : '"', p + 1);
    if (end != std::string::npos) found.emplace_back(line.substr(p + 1, end - p - 1), line[p] == '<');
  }
  return found;
}

// One line per include that breaks the layers, in the sources under `root`.
std::vector<std::string> Violations(const fs::path& root, const Layers& layers, int* files = nullptr) {
  std::vector<std::string> found;
  std::map<std::string, std::set<std::string>> reach;
  for (const char* top : kTops) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      if (files) ++*files;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      const std::string own = FolderOf(rel);
      if (!layers.links.count(own)) {
        found.push_back(rel + " is in " + own + ", which no library of the build holds");
        continue;
      }
      if (own == "engine" || own == "game") {
        found.push_back(rel + " is directly in " + own + ", whose code lives in its modules' folders");
        continue;
      }
      if (!reach.count(own)) reach[own] = layers.Reach(own);
      const std::set<std::string>& allowed = reach[own];
      const std::set<std::string>& direct = layers.links.at(own);
      for (const auto& [inc, angle] : Includes(entry.path())) {
        const std::string target = angle ? "" : FolderOf(inc);
        const std::string why = rel + " includes " + inc;
        if (!target.empty()) {
          if (target != own && !allowed.count(target))
            found.push_back(why + ": " + own + " does not link " + target);
          if (inc.find("/internal/") != std::string::npos && target != own)
            found.push_back(why + ": internal to " + target);
          continue;
        }
        for (const Outside& o : kOutside)
          for (const std::string& prefix : o.prefixes)
            if (inc.rfind(prefix, 0) == 0) {
              // Header-only JSON is part of the core's interface; other libraries must be linked directly.
              const bool ok = o.target == std::string("nlohmann_json::nlohmann_json")
                                  ? allowed.count("engine/core") > 0
                                  : direct.count(o.target) > 0;
              if (!ok) found.push_back(why + ": " + own + " does not link " + o.target + " directly");
              break;
            }
        if (!angle && inc.find('/') != std::string::npos)
          found.push_back(why + ": not a path of the project's layers");
      }
    }
  }
  return found;
}

class Layering : public ::testing::Test {
 protected:
  Layers layers = ReadLayers(SW_LAYER_MAP);
};

TEST_F(Layering, TheMapComesFromTheBuildAndHasEveryLayer) {
  for (const char* top : {"engine/core", "engine/physics", "services", "ui_toolkit", "game", "game/state",
                          "game/mission", "ads", "analytics", "app"})
    EXPECT_TRUE(layers.links.count(top)) << top;
  const std::set<std::string> services = layers.Reach("services");
  EXPECT_TRUE(services.count("engine/core"));
  EXPECT_FALSE(services.count("game") || services.count("ui_toolkit"));
  for (const char* sdk : {"ads", "analytics"}) {
    EXPECT_TRUE(layers.Reach(sdk).count("services")) << sdk;
    EXPECT_FALSE(layers.Reach(sdk).count("game")) << sdk;
  }
  // The game reaches the ad and analytics layers only through its own seam (game/state/ad_link.h).
  EXPECT_FALSE(layers.Reach("game").count("ads") || layers.Reach("game").count("analytics"));
  // The rooms sit on game/state, which reaches no room; no room reaches a sibling.
  for (const char* room : kRooms) {
    EXPECT_TRUE(layers.Reach("game").count(room)) << room;
    EXPECT_FALSE(layers.Reach("game/state").count(room)) << room;
    for (const char* other : kRooms) {
      if (std::string(other) != room) {
        EXPECT_FALSE(layers.Reach(room).count(other)) << room << " " << other;
      }
    }
  }
  for (const char* room : kRooms) EXPECT_TRUE(layers.Reach(room).count("game/state")) << room;
  for (const char* all : {"game", "ads", "analytics", "ui_toolkit", "engine/fx"})
    EXPECT_TRUE(layers.Reach("app").count(all));
}

TEST_F(Layering, IncludesOnlyPointDownward) {
  int files = 0;
  for (const std::string& v : Violations(SW_SOURCE_DIR, layers, &files)) ADD_FAILURE() << v;
  // Missing top folders are skipped silently, so a wrong source root would otherwise pass with
  // nothing scanned.
  EXPECT_GT(files, 100);
}

// Each forbidden include, put into a copy of the tree, is caught; the allowed ones are not.
TEST_F(Layering, CatchesEachForbiddenIncludeInACopyOfTheTree) {
  const test_support::TempDir temp("layering");
  const fs::path copy = temp.path();
  for (const char* top : kTops) {
    if (!fs::exists(fs::path(SW_SOURCE_DIR) / top)) continue;
    fs::copy(fs::path(SW_SOURCE_DIR) / top, copy / top, fs::copy_options::recursive);
  }
  ASSERT_TRUE(Violations(copy, layers).empty());
  struct Case {
    const char* file;
    const char* include;
    bool caught;
  };
  const Case cases[] = {
      {"ui_toolkit/button_shortcut.cpp", "\"game/state/ad_link.h\"", true},
      {"game/mission/triggers/event_triggerer.cpp", "<SDL.h>", true},
      {"game/mission/triggers/event_triggerer.cpp", "<SDL_opengl.h>", true},
      {"game/mission/triggers/event_triggerer.cpp", "<GL/gl.h>", true},
      {"game/mission/triggers/event_triggerer.cpp", "<btBulletDynamicsCommon.h>", true},
      {"game/mission/triggers/event_triggerer.cpp", "\"ads/ad_controller.h\"", true},
      {"game/mission/triggers/event_triggerer.cpp", "\"analytics/events.h\"", true},
      {"game/mission/triggers/event_triggerer.cpp", "\"app/script.h\"", true},
      {"engine/core/engine.cpp", "<SDL.h>", true},
      {"engine/core/engine.cpp", "\"engine/render/renderer.h\"", true},
      {"engine/render/renderer.cpp", "\"ui_toolkit/button_shortcut.h\"", true},
      {"engine/fx/minimap.cpp", "\"engine/physics/internal/world_state.h\"", true},
      {"app/game_app.cpp", "\"engine/physics/internal/world_state.h\"", true},
      {"services/probe.cpp", "\"game/state/ad_link.h\"", true},
      {"services/probe.cpp", "\"ui_toolkit/button_shortcut.h\"", true},
      {"ads/probe.cpp", "\"game/state/ad_link.h\"", true},
      {"analytics/probe.cpp", "<SDL.h>", true},
      {"engine/newmodule/probe.cpp", "\"engine/core/log.h\"", true},
      // A room never includes a sibling (a sub-folder belongs to its room), and game/state
      // no room; a folder of the game that no library holds is caught too.
      {"game/hideout/computer_script.cpp", "\"game/mission/game_controller.h\"", true},
      {"game/hideout/probe.cpp", "\"game/mission/hud/mission_hud.h\"", true},
      {"game/mission/game_controller.cpp", "\"game/hideout/loot_selection.h\"", true},
      {"game/mission/hud/probe.cpp", "\"game/menus/pc_settings.h\"", true},
      {"game/menus/pc_settings.cpp", "\"game/mission/walk_style.h\"", true},
      {"game/lockpick/lock_manager.cpp", "\"game/mission/game_controller.h\"", true},
      {"game/state/player_data_handler.h", "\"game/hideout/gear_selection.h\"", true},
      {"game/sounds/sound_catalogue.cpp", "\"game/lockpick/lock.h\"", true},
      {"game/probe.cpp", "\"game/state/wallet.h\"", true},
      {"game/newroom/probe.cpp", "\"game/state/wallet.h\"", true},
      // Allowed: downward, through links, or inside the module.
      {"app/game_app.cpp", "\"ads/ad_controller.h\"", false},
      {"ads/probe.cpp", "\"services/ads_network.h\"", false},
      {"game/mission/triggers/event_triggerer.cpp", "\"engine/physics/vehicle.h\"", false},
      {"game/mission/triggers/event_triggerer.cpp", "\"ui_toolkit/button_shortcut.h\"", false},
      {"game/mission/triggers/event_triggerer.cpp", "<nlohmann/json.hpp>", false},
      {"game/mission/game_controller.cpp", "\"game/state/wallet.h\"", false},
      {"game/hideout/probe.cpp", "\"game/state/room_links.h\"", false},
      {"game/mission/hud/probe.cpp", "\"game/mission/game_controller.h\"", false},
      {"game/mission/probe.cpp", "\"game/mission/hud/mission_hud.h\"", false},
      {"engine/fx/minimap.cpp", "\"engine/platform/files.h\"", false},
      {"engine/physics/collider.cpp", "\"engine/physics/internal/world_state.h\"", false},
      {"engine/render/renderer.cpp", "<SDL_opengl.h>", false},
  };
  for (const Case& c : cases) {
    const fs::path file = copy / c.file;
    const bool existed = fs::exists(file);
    std::string before;
    if (existed) {
      std::ifstream in(file);
      before.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::app) << "\n#include " << c.include << "\n";
    const std::vector<std::string> found = Violations(copy, layers);
    if (c.caught) {
      EXPECT_FALSE(found.empty()) << c.file << " " << c.include;
      for (const std::string& f : found) EXPECT_EQ(f.rfind(std::string(c.file) + " ", 0), 0u) << f;
    } else {
      EXPECT_TRUE(found.empty()) << c.file << " " << c.include << ": " << found[0];
    }
    if (existed)
      std::ofstream(file, std::ios::trunc) << before;
    else
      fs::remove(file);
  }
}

}  // namespace
