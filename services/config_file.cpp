/*
 * Looks a configuration file up by name in the data folder and in the content folder.
 * ReadConfigText returns the first copy it can read, data folder first, while ReadConfigJson
 * parses both and lays one over the other. Nothing is cached, so each call sees the files as they
 * are on disk at that moment.
 */
#include "services/config_file.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "engine/platform/json_text.h"

namespace services {
namespace {

// The same limits as the save file: at most kMaxReadBytes read, at most kMaxJsonDepth deep.
std::optional<nlohmann::json> Parse(const std::string& path) {
  // ReadConfigJson checks that the file exists before it calls this, so an absent copy stays
  // silent and a failed read is logged as an error.
  engine::platform::FileError read_error;
  std::optional<std::string> text = engine::platform::ReadTextFile(path, &read_error);
  if (!text) {
    engine::LogError(path + ": cannot be read (" + read_error.reason + "); it is ignored");
    return std::nullopt;
  }
  std::string error;
  nlohmann::json j = engine::platform::ParseJsonText(*text, &error);
  if (j.is_discarded()) {
    engine::LogError(path + ": not valid JSON (" + error + "); it is ignored");
    return std::nullopt;
  }
  return j;
}

}  // namespace

std::optional<std::string> ReadConfigText(const std::string& file_name, std::string* origin) {
  using engine::platform::JoinPath;
  for (const std::string& folder :
       {engine::platform::PersistentDataPath(), engine::platform::ContentPath()}) {
    const std::string path = JoinPath(folder, file_name);
    if (!engine::platform::FileExists(path)) continue;
    // A copy that exists but cannot be read falls through to the next folder; origin is written
    // only together with a returned text.
    if (std::optional<std::string> text = engine::platform::ReadTextFile(path)) {
      if (origin) *origin = path;
      return text;
    }
  }
  return std::nullopt;
}

std::optional<nlohmann::json> ReadConfigJson(const std::string& file_name) {
  using engine::platform::JoinPath;
  const std::string data_path = JoinPath(engine::platform::PersistentDataPath(), file_name);
  const std::string content_path = JoinPath(engine::platform::ContentPath(), file_name);
  std::optional<nlohmann::json> shipped =
      engine::platform::FileExists(content_path) ? Parse(content_path) : std::nullopt;
  std::optional<nlohmann::json> local =
      engine::platform::FileExists(data_path) ? Parse(data_path) : std::nullopt;
  if (!local) return shipped;
  // Objects merge member by member, so an override names only what it changes.
  if (shipped && shipped->is_object() && local->is_object()) {
    // The merge is one level deep: shipped {"a": {"x": 1, "y": 2}} under local {"a": {"x": 5}}
    // gives {"a": {"x": 5}}, without y.
    for (auto& [key, value] : local->items()) (*shipped)[key] = value;
    return shipped;
  }
  return local;
}

}  // namespace services
