// The connectivity check: does the internet really work? Fetches every site of the designer's
// list "WebsiteSettingsData" side by side and settles on the first answer (Working) or after
// the last failure (CannotReachWebsite); exactly one callback per check. Its result feeds
// AdState::isInternetAvaialble.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace VeltromaInternetAvailability {

enum class ConnectionResult : int { Working = 0, NetorkCardDisabled = 1, CannotReachWebsite = 2 };
const char* ConnectionResultName(ConnectionResult result);
using ConnectionCallback = std::function<void(ConnectionResult)>;

// The designer's site list, "WebsiteSettingsData.json" in content/ (overridable in the data folder).
struct WebsiteSettings {
  std::vector<std::string> websitesToPing;
  // A missing file or one that is not {"websitesToPing": [urls]} logs one error and gives an
  // empty list.
  static WebsiteSettings Load();
};

class ConnectionManager : public engine::Behaviour {
  SW_COMPONENT(ConnectionManager)

  int availableServers = 0;
  bool isInternetAvailable = false;

  // The one manager: made on first use on a scene object "ConnectionManager" kept across
  // scene loads; null without an engine.
  static ConnectionManager* Instance();

  void CheckConnection(ConnectionCallback callback);
  engine::Task TestURL(std::string url, ConnectionCallback callback);
  void ConnectionFailed(const ConnectionCallback& callback);

  // Per site: connect and whole-request limit, and the real-time wait after an answer.
  static constexpr float kRequestTimeoutSeconds = 7.0f;
  static constexpr float kSettleWaitSeconds = 2.0f;

  template <class V>
  void Fields(V&) {}

  void OnDestroy() override;
};

class Network {
 public:
  // The only entry to the check. Answers NetorkCardDisabled at once when a check is running
  // or the internet was already found working.
  static void IsAvailable(ConnectionCallback callback);
};

}  // namespace VeltromaInternetAvailability
