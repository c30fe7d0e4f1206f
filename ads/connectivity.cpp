/*
 * Decides whether the internet works by fetching each listed site in its own task and reporting
 * one result through a callback and AdState. Network::IsAvailable turns a call away while a check
 * runs or after a success; otherwise the manager loads the list, sets the countdown and starts the
 * tasks. The first good answer sets isInternetAvailable, which makes the remaining tasks end
 * silently, and each failure lowers the countdown until the last one reports failure. That flag
 * therefore means that the check is settled, not that the device is online.
 */
#include "ads/connectivity.h"

#include <memory>
#include <optional>

#include "ads/ad_state.h"
#include "ads/main_thread_dispatcher.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/web_request.h"
#include "engine/scene_file/field_reader.h"
#include "services/config_file.h"

namespace VeltromaInternetAvailability {
namespace {

engine::Ref<ConnectionManager> g_instance;

}  // namespace

const char* ConnectionResultName(ConnectionResult result) {
  switch (result) {
    case ConnectionResult::Working:
      return "Working";
    case ConnectionResult::NetorkCardDisabled:
      return "NetorkCardDisabled";
    case ConnectionResult::CannotReachWebsite:
      break;
  }
  return "CannotReachWebsite";
}

WebsiteSettings WebsiteSettings::Load() {
  WebsiteSettings s;
  std::optional<nlohmann::json> j = services::ReadConfigJson("WebsiteSettingsData.json");
  const nlohmann::json* list = nullptr;
  if (j && j->is_object() && j->contains("websitesToPing")) list = &(*j)["websitesToPing"];
  if (!list || !list->is_array()) {
    engine::LogError(
        "WebsiteSettingsData: expected {\"websitesToPing\": [addresses]}; no site will be checked");
    return s;
  }
  for (const nlohmann::json& url : *list) {
    if (url.is_string() && !url.get<std::string>().empty())
      s.websitesToPing.push_back(url.get<std::string>());
    else
      engine::LogError("WebsiteSettingsData: an entry that is not an address is skipped");
  }
  return s;
}

ConnectionManager* ConnectionManager::Instance() {
  if (ConnectionManager* m = g_instance.get()) return m;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return nullptr;
  engine::SceneObject* object = engine->active_scene().CreateRoot("ConnectionManager");
  object->DontDestroyOnLoad();
  g_instance = object->AddComponent<ConnectionManager>();
  return g_instance.get();
}

void ConnectionManager::OnDestroy() {
  if (g_instance.get() == this) g_instance.reset();
  // A check cut short by the manager's end leaves nothing marked as running.
  AdState::Get().isInternetBeingChecked = false;
}

void ConnectionManager::CheckConnection(ConnectionCallback callback) {
  // Reopens the check; left true from the last one, it would make each TestURL task stop without a
  // callback.
  isInternetAvailable = false;
  const WebsiteSettings settings = WebsiteSettings::Load();
  MainThreadDispatcher::EnsureExists();
  // Set before a task starts, because ConnectionFailed counts down from it.
  availableServers = static_cast<int>(settings.websitesToPing.size());
  if (settings.websitesToPing.empty()) {
    // Nothing to ask: the check settles at once as failed, so start-up goes on without ads.
    isInternetAvailable = true;
    AdState::Get().isInternetBeingChecked = false;
    AdState::Get().isInternetAvaialble = false;
    if (callback) callback(ConnectionResult::CannotReachWebsite);
    return;
  }
  // Each task takes its own copy of the address and the callback, since settings is gone when this
  // method returns and the tasks are not.
  for (const std::string& url : settings.websitesToPing) StartTask(TestURL(url, callback));
}

engine::Task ConnectionManager::TestURL(std::string url, ConnectionCallback callback) {
  AdState::Get().isInternetBeingChecked = true;
  engine::Log("=============== Checking Internet at " + engine::platform::LoggableUrl(url) +
              " ===============");
  // Shared by the task and the request callback, so an answer can be stored without relying on the
  // task's own frame.
  auto answer = std::make_shared<std::optional<engine::platform::WebResponse>>();
  engine::platform::WebRequestOptions options;
  options.connect_timeout = std::chrono::milliseconds(static_cast<int>(kRequestTimeoutSeconds * 1000));
  options.timeout = options.connect_timeout;
  options.max_body_bytes = 4 * 1024 * 1024;
  // The handle lives in this task: stopping the task (the manager going away) aborts the request.
  engine::platform::WebRequestHandle request = engine::platform::WebRequests().Get(
      url, [answer](const engine::platform::WebResponse& r) { *answer = r; }, options);
  while (!answer->has_value()) co_await engine::NextFrame{};
  // Follows good and bad answers alike: a site that answers after 1 second is judged after about
  // 3.
  co_await engine::WaitForRealSeconds{kSettleWaitSeconds};
  // Another site settled the check during the wait; going on would run the callback twice.
  if (isInternetAvailable) co_return;
  if ((*answer)->ok()) {
    isInternetAvailable = true;
    AdState::Get().isInternetBeingChecked = false;
    AdState::Get().isInternetAvaialble = true;
    engine::Log("=============== Working Internet at " + engine::platform::LoggableUrl(url) +
                " ===============");
    if (url.find("google") != std::string::npos)
      engine::Log("=============== Google Is Reachable ===============");
    else if (url.find("bing") != std::string::npos)
      engine::Log("=============== Bing Is Reachable ===============");
    if (callback) callback(ConnectionResult::Working);
    co_return;
  }
  engine::Log("=============== Failed Internet at " + engine::platform::LoggableUrl(url) +
              " ===============");
  ConnectionFailed(callback);
}

// With three sites the count goes 2, 1, 0 and only the third failure reports.
void ConnectionManager::ConnectionFailed(const ConnectionCallback& callback) {
  --availableServers;
  if (availableServers > 0) return;
  availableServers = 0;
  isInternetAvailable = true;
  // The state is written before the callback runs, so a callback may ask Network::IsAvailable
  // again and start a new check.
  AdState::Get().isInternetBeingChecked = false;
  AdState::Get().isInternetAvaialble = false;
  if (callback) callback(ConnectionResult::CannotReachWebsite);
}

// NetorkCardDisabled here is no verdict on the connection: a caller gets it also when the internet
// is known to work, and can read AdState to tell the cases apart.
void Network::IsAvailable(ConnectionCallback callback) {
  if (AdState::Get().isInternetBeingChecked || AdState::Get().isInternetAvaialble) {
    if (callback) callback(ConnectionResult::NetorkCardDisabled);
    return;
  }
  ConnectionManager* manager = ConnectionManager::Instance();
  if (!manager) {
    engine::LogError("Connectivity check: no engine is running; the internet counts as unreachable");
    if (callback) callback(ConnectionResult::CannotReachWebsite);
    return;
  }
  manager->CheckConnection(std::move(callback));
}

}  // namespace VeltromaInternetAvailability
