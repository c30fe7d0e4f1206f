// Configuration texts of the service stand-ins and the ad layer: a copy in the data folder
// replaces the shipped one in content/, so a demo or a test can point a stand-in elsewhere.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace services {

// The text of `file_name` from the data folder, else from content/; nullopt when neither has it.
// `origin` (optional) receives the path that was read.
std::optional<std::string> ReadConfigText(const std::string& file_name, std::string* origin = nullptr);

// The same file parsed as JSON. When both copies are objects, the data folder's members replace
// the shipped ones one by one. A text that does not parse logs one error naming the file and is
// left out (a bad data-folder copy falls back to the shipped one).
std::optional<nlohmann::json> ReadConfigJson(const std::string& file_name);

}  // namespace services
