// The two analytics service stand-ins the game reports to, as the game would call the real
// SDKs:
//   CloudAnalytics  - the cloud service: an event name with named text or number parameters.
//                     A send that cannot be accepted throws CloudAnalyticsException, which
//                     callers catch and log (their sends are guarded).
//   EngineAnalytics - the engine's built-in service: an event name with a dictionary; it
//                     answers with a result code and never throws.
// Each keeps its events in a durable queue in the data folder ("analytics-cloud.jsonl",
// "analytics-engine.jsonl") and uploads them when a collector is configured in
// "analytics.json" (content folder, overridable in the data folder; sections "cloud" and
// "engine"). Main thread only; the uploads run on their own threads.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "services/analytics/event_queue.h"

namespace services::analytics {

// A parameter value: text, a floating-point number or a whole number.
using ParameterValue = std::variant<std::string, double, long long>;
struct Parameter {
  std::string name;
  ParameterValue value;
};

class CloudAnalyticsException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CloudAnalytics {
 public:
  static constexpr const char* kQueueFile = "analytics-cloud.jsonl";
  static constexpr size_t kMaxNameBytes = 256;

  // Opens the queue in the data folder of this moment. Called by the ad layer's start-up; a
  // send before it initialises on demand.
  void Initialize();
  bool initialized() const { return queue_ != nullptr; }
  // Queues one event durably. Throws CloudAnalyticsException when the name is empty or
  // longer than kMaxNameBytes, when the event cannot be written, or when the service refuses
  // it as unavailable ("failure_rate" of the "cloud" member of analytics.json).
  void LogEvent(const std::string& name, const std::vector<Parameter>& parameters = {});
  // The queue (opened on demand); for the program's tools and tests.
  EventQueue& queue();

 private:
  std::unique_ptr<EventQueue> queue_;
  std::string data_folder_;
};

enum class AnalyticsResult { Ok = 0, NotInitialized, InvalidData, UnableToWrite };

class EngineAnalytics {
 public:
  static constexpr const char* kQueueFile = "analytics-engine.jsonl";
  // A dictionary value: text, a float, an int or a bool.
  using Value = std::variant<std::string, double, long long, bool>;
  using Dictionary = std::vector<std::pair<std::string, Value>>;

  AnalyticsResult CustomEvent(const std::string& name, const Dictionary& data);
  EventQueue& queue();

 private:
  std::unique_ptr<EventQueue> queue_;
  std::string data_folder_;
};

// The process-wide services. Each follows the data folder: when it changes (tests, --data-dir)
// the next send opens the queue there.
CloudAnalytics& Cloud();
EngineAnalytics& BuiltIn();
// Closes both queues (stopping their uploaders); the next send opens them again.
void ResetAnalyticsServices();

}  // namespace services::analytics
