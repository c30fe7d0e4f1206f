// Application facts and the data folder: where the save file, preferences and logs live.
#pragma once

#include <string>

namespace engine::platform {

// The persistent data folder: --data-dir when given, else $XDG_DATA_HOME/<data_folder>,
// else ~/.local/share/<data_folder>, else ./<data_folder>-data (data_folder from the
// application facts the program set). Created on first use.
const std::string& PersistentDataPath();
// Sets the data folder (the program's --data-dir, tests' temporary folders); an empty path
// goes back to the environment's choice.
void SetPersistentDataPath(const std::string& path);
// Folder of shipped content (scenes, templates, catalogues, configuration texts); the source
// tree's content/ unless set. An empty path goes back to that default.
const std::string& ContentPath();
void SetContentPath(const std::string& path);

// What the program is; the program sets it at start (SetApplication), the engine only reports it.
struct ApplicationInfo {
  std::string product_name = "Untitled";
  std::string version = SW_VERSION;
  std::string platform = "Linux";  // "Android", "IPhonePlayer" on phone builds
  std::string identifier = "org.example.untitled";
  std::string data_folder = "untitled";  // folder name of the persistent data
};
const ApplicationInfo& Application();
// Sets the program's facts; the data folder is resolved again from them on next use.
void SetApplication(const ApplicationInfo& info);

}  // namespace engine::platform
