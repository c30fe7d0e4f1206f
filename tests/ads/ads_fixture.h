// A headless ad-layer test: an engine on a manual clock, a temporary data folder (where the
// tests put their configuration overrides), the shipped templates, the dispatcher drained each
// frame, fresh ad statics and services, and a device and network reachability of the test's
// choosing. Real HTTP goes to servers on loopback.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "analytics/register_analytics.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/reachability.h"
#include "engine/scene_file/loader.h"
#include "engine/ui/register_ui.h"
#include "services/ads_network.h"
#include "services/consent.h"
#include "services/remote_config.h"
#include "tests/engine/platform/http_test_server.h"
#include "tests/support/data_dir.h"
#include "tests/support/reset_ads.h"

using engine::platform::testing::HttpRequest;
using engine::platform::testing::HttpTestServer;

class AdsFixture : public ::testing::Test {
 protected:
  AdsFixture() {
    test_support::ResetAdsState();
    engine::platform::SetReachabilityOverride(
        engine::platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    SetDevice("Android OS 12 / API-31", 4096, 1024, 0.9f);
    engine::ui::RegisterUiTypes();
    services::RegisterServiceTypes();
    RegisterAnalyticsTypes();
    RegisterAdTypes();
    engine::scene_file::InstallLoaders(engine, std::string(SW_SOURCE_DIR) + "/content");
    engine.AddPhaseHook(engine::Phase::Dispatch, [] { engine::platform::Dispatcher().RunPending(); });
    AdState::Get().reportObserver = [this](const std::string& op, const std::string& name) {
      reports.push_back(op + ":" + name);
    };
    services::AdsNetworkConfig network;
    network.seed = 11;
    network.latency_min_seconds = network.latency_max_seconds = 0;
    network.fill_rate = 1;
    network.load_failure_rate = 0;
    for (const char* name :
         {"Brightwave", "Kestrel", "Lumen", "Orchard", "Pinecone", "Quill", "Tidewater", "Vantage"})
      network.adapters.push_back(
          {name, std::string("Test.") + name + "Adapter", std::string(name) != "Pinecone"});
    services::AdsNetwork::Reset(std::make_unique<services::AdsNetwork>(network));
  }
  ~AdsFixture() override {
    AdState::Get().reportObserver = nullptr;
    test_support::ResetAdsState();
  }

  static void SetDevice(const std::string& os, int memory_mb, int graphics_mb, float battery) {
    engine::platform::DeviceInfo d;
    d.operating_system = os;
    d.system_memory_mb = memory_mb;
    d.graphics_memory_mb = graphics_mb;
    d.battery_level = battery;
    engine::platform::SetDeviceOverride(d);
  }
  // A configuration override in the data folder.
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(engine::platform::WriteFileAtomic(data_dir + "/" + name, text));
  }
  void Sites(const std::vector<std::string>& urls) {
    std::string list;
    for (const std::string& u : urls) list += (list.empty() ? "\"" : ", \"") + u + "\"";
    Write("WebsiteSettingsData.json", "{\"websitesToPing\": [" + list + "]}");
  }
  // Remote configuration from `url` (a fresh service, as at the start of a run).
  void RemoteFrom(const std::string& url, double timeout_seconds = 10) {
    services::RemoteConfigSettings s;
    s.source = url;
    s.fetch_timeout_seconds = timeout_seconds;
    services::RemoteConfig::Reset(std::make_unique<services::RemoteConfig>(s));
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
  }
  // Steps frames (a little wall time each, for answers from other threads) until `done`, for at
  // most `wall_seconds`.
  bool PumpUntil(const std::function<bool()>& done, double wall_seconds = 20) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      engine.Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }
  bool PumpUntilLog(const std::string& text, double wall_seconds = 20) {
    return PumpUntil([&] { return log.Contains(text); }, wall_seconds);
  }
  // The controller of the shipped template, with field overrides applied before it comes up.
  AdController* PlaceController(const std::function<void(AdController&)>& setup = nullptr) {
    // The analytics manager the scenes carry beside the controller (built-in channel).
    if (!VeltromaAnalysisManager::Instance)
      engine.active_scene().CreateRoot("Analytics")->AddComponent<VeltromaAnalysisManager>();
    std::string error;
    engine::SceneObject* o = engine.Instantiate("AdController", nullptr, &error);
    EXPECT_NE(o, nullptr) << error;
    if (!o) return nullptr;
    AdController* c = o->GetComponent<AdController>();
    if (setup && c) setup(*c);
    return c;
  }
  bool Reported(const std::string& entry) const {
    for (const std::string& r : reports)
      if (r == entry) return true;
    return false;
  }

  const test_support::DataDir data_folder{"ads"};
  const std::string data_dir = data_folder.path();
  engine::LogCapture log;
  std::vector<std::string> reports;
  engine::Engine engine;
};

// A server that answers every request with `status` and `body`.
inline std::unique_ptr<HttpTestServer> Answering(int status, const std::string& body = "ok") {
  return std::make_unique<HttpTestServer>([status, body](const HttpRequest&) {
    return HttpTestServer::Answer(status, status < 400 ? "OK" : "Error", body);
  });
}
