// The cloud and built-in analytics service stand-ins on top of the durable event queue.
#include "services/analytics/analytics_services.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"

namespace services::analytics {
namespace {

using nlohmann::ordered_json;

// Opens (or reopens, after the data folder moved) a queue file in the data folder.
EventQueue& OpenQueue(std::unique_ptr<EventQueue>& queue, std::string& folder, const char* file,
                      const char* settings_key) {
  const std::string& now = engine::platform::PersistentDataPath();
  if (!queue || folder != now) {
    // Dropping the old queue first joins its uploader thread before the next one opens. If opening
    // the new one throws, `queue` stays null, so the next call tries again even though `folder`
    // already matches.
    queue.reset();
    folder = now;
    queue =
        std::make_unique<EventQueue>(engine::platform::JoinPath(now, file), LoadUploadSettings(settings_key));
  }
  return *queue;
}

ordered_json ToJson(const ParameterValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* d = std::get_if<double>(&v)) return *d;  // NaN and infinity become null in JSON
  return std::get<long long>(v);
}

// Each alternative keeps its own JSON type: true is written as true rather than 1, and 3.0 stays a
// floating-point number.
ordered_json ToJson(const EngineAnalytics::Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return std::get<long long>(v);
}

}  // namespace

void CloudAnalytics::Initialize() { OpenQueue(queue_, data_folder_, kQueueFile, "cloud"); }

EventQueue& CloudAnalytics::queue() { return OpenQueue(queue_, data_folder_, kQueueFile, "cloud"); }

void CloudAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  if (name.empty()) throw CloudAnalyticsException("event name is empty");
  // Counts bytes, not characters: 128 two-byte letters make 256 and pass, one more byte throws.
  if (name.size() > kMaxNameBytes)
    throw CloudAnalyticsException("event name is longer than " + std::to_string(kMaxNameBytes) + " bytes");
  ordered_json params = ordered_json::object();
  // A repeated name keeps its first place but takes the last value: a=1, b=2, a=3 is queued as
  // {"a":3,"b":2}.
  for (const auto& p : parameters) params[p.name] = ToJson(p.value);
  std::string error;
  if (!queue().Append(name, params, &error)) throw CloudAnalyticsException("event not written: " + error);
}

EventQueue& EngineAnalytics::queue() { return OpenQueue(queue_, data_folder_, kQueueFile, "engine"); }

AnalyticsResult EngineAnalytics::CustomEvent(const std::string& name, const Dictionary& data) {
  if (name.empty()) return AnalyticsResult::InvalidData;
  ordered_json params = ordered_json::object();
  for (const auto& [key, value] : data) params[key] = ToJson(value);
  std::string error;
  // There is no length limit on this path: a 300-byte name is queued whole, and only the warning
  // cuts it to 64 bytes.
  if (!queue().Append(name, params, &error)) {
    engine::LogWarning("Built-in analytics event \"" + name.substr(0, 64) + "\" not written: " + error);
    return AnalyticsResult::UnableToWrite;
  }
  return AnalyticsResult::Ok;
}

CloudAnalytics& Cloud() {
  static CloudAnalytics cloud;
  return cloud;
}

EngineAnalytics& BuiltIn() {
  static EngineAnalytics builtin;
  return builtin;
}

void ResetAnalyticsServices() {
  // Assigning over the static destroys its queue and joins the uploader. References from Cloud()
  // and BuiltIn() stay valid, but an EventQueue& obtained earlier dangles. Unacknowledged events
  // remain in the file and are read back when the queue reopens.
  Cloud() = CloudAnalytics();
  BuiltIn() = EngineAnalytics();
}

}  // namespace services::analytics
