// Application facts and the data folder: where the save file, preferences and logs live.
#pragma once

#include <string>

namespace engine::platform {

// The persistent data folder: --data-dir when given, else $XDG_DATA_HOME/sablewick,
// else ~/.local/share/sablewick, else ./sablewick-data. Created on first use.
const std::string& PersistentDataPath();
// Sets the data folder (the program's --data-dir, tests' temporary folders); an empty path
// goes back to the environment's choice.
void SetPersistentDataPath(const std::string& path);
// Folder of shipped content (scenes, templates, catalogues, configuration texts); the source
// tree's content/ unless set. An empty path goes back to that default.
const std::string& ContentPath();
void SetContentPath(const std::string& path);

struct ApplicationInfo {
  std::string product_name = "Sablewick";
  std::string version = SW_VERSION;
  std::string platform = "Linux";  // "Android", "IPhonePlayer" on phone builds
  std::string identifier = "com.sablewick.game";
};
const ApplicationInfo& Application();

}  // namespace engine::platform
