// The remote configuration's reader on any answer body: no crash or sanitizer report, a refused
// body gives a reason, and the values of an accepted one, kept as the service keeps them and
// read back, are the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "services/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::map<std::string, services::ConfigValue> values;
  std::string reason;
  if (!services::ParseRemoteValues(body, &values, &reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  // As ActivateAsync keeps them: an object of texts.
  nlohmann::json kept = nlohmann::json::object();
  for (const auto& [key, value] : values) kept[key] = value.text;
  const std::string text = kept.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::map<std::string, services::ConfigValue> again;
  if (!services::ParseRemoteValues(text, &again, &reason)) std::abort();
  // Accepted text is valid UTF-8 throughout, so the values come back exactly.
  if (again.size() != values.size()) std::abort();
  for (const auto& [key, value] : again) {
    auto it = values.find(key);
    if (it == values.end() || it->second.text != value.text) std::abort();
    (void)value.BooleanValue();
  }
  return 0;
}
