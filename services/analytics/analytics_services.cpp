// The cloud and built-in analytics service stand-ins on top of the durable event queue.
#include "services/analytics/analytics_services.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "services/config_file.h"
#include "services/stand_in_timing.h"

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

// How the cloud service answers a send: now and then it refuses one, as the real service does
// when it is unavailable ("failure_rate" 0 to 1 and "seed" of the "cloud" member of
// "analytics.json"). Read again when the data folder moves. Main thread, as every send.
struct CloudOutages {
  std::string folder;
  double rate = 0;
  StandInDice dice;
  bool loaded = false;
};

bool CloudRefusesThisSend() {
  static CloudOutages outages;
  const std::string& now = engine::platform::PersistentDataPath();
  if (!outages.loaded || outages.folder != now) {
    outages.loaded = true;
    outages.folder = now;
    outages.rate = 0;
    uint32_t seed = 0;
    std::string error;
    if (std::optional<nlohmann::json> j = ReadConfigJson("analytics.json"); j && j->is_object()) {
      if (auto cloud = j->find("cloud"); cloud != j->end() && cloud->is_object()) {
        ReadRate(*cloud, "failure_rate", &outages.rate, &error);
        if (auto sd = cloud->find("seed"); sd != cloud->end() && sd->is_number_unsigned())
          seed = static_cast<uint32_t>(sd->get<uint64_t>());
      }
    }
    if (!error.empty()) engine::LogError("analytics.json: cloud " + error + "; the default is kept");
    outages.dice.Seed(seed);
  }
  return outages.dice.Happens(outages.rate);
}

}  // namespace

void CloudAnalytics::Initialize() { OpenQueue(queue_, data_folder_, kQueueFile, "cloud"); }

EventQueue& CloudAnalytics::queue() { return OpenQueue(queue_, data_folder_, kQueueFile, "cloud"); }

void CloudAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  if (name.empty()) throw CloudAnalyticsException("event name is empty");
  if (name.size() > kMaxNameBytes)
    throw CloudAnalyticsException("event name is longer than " + std::to_string(kMaxNameBytes) + " bytes");
  if (CloudRefusesThisSend()) throw CloudAnalyticsException("the analytics service is unavailable");
  ordered_json params = ordered_json::object();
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
