// Application facts and the data folder: where the save file, preferences and logs live.
#pragma once

#include <string>

namespace engine::platform {

// The persistent data folder: --data-dir when given, else $XDG_DATA_HOME/sablewick,
// else ~/.local/share/sablewick. Created on first use.
const std::string& PersistentDataPath();
// Sets the data folder (the program's --data-dir, tests' temporary folders).
void SetPersistentDataPath(const std::string& path);
// Folder of shipped content (scenes, templates, catalogues, configuration texts).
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
