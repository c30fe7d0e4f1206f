// The analytics layer in the real program: the gameplay scene carries the analytics manager
// and the session timer, flow markers reach the log without an ad controller, a headless run
// leaves its events in the data folder for scripts/analytics-events, and (once an ad
// controller exists) a whole mission's events land in the cloud queue in order.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/veltroma_analysis_manager.h"
#include "analytics/veltroma_session_time_manager.h"
#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preference_store.h"
#include "engine/scene_file/loader.h"
#include "game/state/ad_link.h"
#include "game/state/game_manager_utility.h"
#include "game/state/save_data.h"
#include "services/analytics/analytics_services.h"
#include "tests/engine/platform/http_test_server.h"
#include "tests/support/data_dir.h"
#include "tests/support/program_run.h"
#include "tests/support/reset.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> QueuedNames(const std::string& file) {
  std::vector<std::string> names;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(nlohmann::json::parse(line)["name"]);
  return names;
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The gameplay scene loaded in this process, as the program loads it.
class GameplaySceneTest : public ::testing::Test {
 protected:
  GameplaySceneTest() {
    test_support::ResetProcessState();
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, engine::platform::ContentPath());
  }
  ~GameplaySceneTest() override { test_support::ResetProcessState(); }
  const test_support::DataDir scratch{"analytics-app"};
  engine::LogCapture log;
  engine::Engine engine;
};

TEST_F(GameplaySceneTest, CarriesTheAnalyticsManagerAndSessionTimer) {
  std::string error;
  ASSERT_TRUE(engine.LoadSceneNow("Sablewick", &error)) << error;
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  ASSERT_TRUE(VeltromaAnalysisManager::Instance);
  EXPECT_EQ(VeltromaAnalysisManager::Instance->analyticsType, AnalyticsType::CLOUD);
  EXPECT_EQ(VeltromaAnalysisManager::Instance->scene_object()->scene(), &engine.persistent_scene());
  auto* timer = engine.active_scene().FindComponent<VeltromaSessionTimeManager>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->sessionTimeMethod, SessionTimeMethods::Periodic);
  EXPECT_TRUE(timer->startSession);
}

TEST_F(GameplaySceneTest, FlowMarkersAreLoggedWithoutAnAdController) {
  AdLink::Set(nullptr);
  AdLink::Flow("store_closed", "store_closed", "completed");
  EXPECT_TRUE(log.Contains("store_closed=====store_closed======completed"));
}

// A headless run of a bit over two minutes sends the first session milestone; the operators'
// command reads it back as a table.
TEST(AnalyticsProgramTest, HeadlessRunLeavesItsEventsForTheTableCommand) {
  const test_support::TempDir data("analytics-app");
  const std::string cmd = std::string(SW_SABLEWICK_BIN) + " --headless --frames 7400 --data-dir " +
                          data.path() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto names = QueuedNames(data.path() + "/analytics-cloud.jsonl");
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(std::count(names.begin(), names.end(), "Session_2_Minutes"), 1);
  const std::string table = Capture("python3 " + std::string(SW_SOURCE_DIR) +
                                    "/scripts/analytics-events --data-dir " + data.path());
  EXPECT_NE(table.find("event"), std::string::npos) << table;
  EXPECT_NE(table.find("Session_2_Minutes"), std::string::npos) << table;
}

// The revenue caches outlive the program: two runs, each with one banner impression worth
// 350 micro-units, the second one adding to what the first one left, as a third run sees it.
TEST(AnalyticsProgramTest, RevenueCachesSurviveARestartBetweenImpressions) {
  using engine::platform::testing::HttpRequest;
  using engine::platform::testing::HttpTestServer;
  HttpTestServer site([](const HttpRequest&) { return HttpTestServer::Answer(200, "OK", "ok"); });
  ASSERT_TRUE(site.running());
  const test_support::TempDir data("revenue-restart");
  const std::string& dir = data.path();
  std::ofstream(dir + "/WebsiteSettingsData.json")
      << "{\"websitesToPing\": [\"" << site.url("/ping") << "\"]}";
  std::ofstream(dir + "/ads_network.json")
      << R"({"latency_seconds": [0, 0], "seed": 3, "load_failure_rate": 0, "fill_rate": 1})";
  std::ofstream(dir + "/impression.txt")
      << "wait-log ------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------\n"
         "call /AdController AdController.ShowBanner\n"
         "wait-log ------ PAID EVENT BannerAd -------\n"
         "frames 2\n"
         "quit\n";
  auto stored = [&] {
    engine::platform::PreferenceStore prefs(dir + "/prefs.json");
    return prefs.GetString("tROASBANNER", "(absent)");
  };
  for (const char* expected : {"0.00035", "0.0007"}) {
    SCOPED_TRACE(expected);
    const std::string out = dir + "/out.txt";
    const int code = test_support::RunProgram(
        SW_SABLEWICK_BIN,
        {"--headless", "--scene", "Home", "--data-dir", dir, "--script", dir + "/impression.txt"}, out);
    ASSERT_EQ(code, 0) << test_support::ReadAll(out);
    EXPECT_EQ(stored(), expected) << test_support::ReadAll(out);
  }
}

// A whole mission through the real program. It needs the ad controller (the only way the
// game's screens reach the analytics manager) and the mission script.
TEST_F(GameplaySceneTest, WholeMissionLeavesItsEventsInOrder) {
  const std::string script = std::string(SW_TEST_FIXTURES) + "/scripts/economy_loop.txt";
  if (!fs::exists(script)) GTEST_SKIP() << "no mission script " << script << " in this tree yet";
  std::string error;
  ASSERT_TRUE(engine.LoadSceneNow("Sablewick", &error)) << error;
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  if (!AdLink::Get())
    GTEST_SKIP() << "no ad controller is installed in the gameplay scene yet: the game's events reach the "
                    "analytics manager only through it";
  const test_support::TempDir data("analytics-app");
  const std::string cmd = std::string(SW_SABLEWICK_BIN) + " --headless --scene Sablewick --script " + script +
                          " --data-dir " + data.path() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto names = QueuedNames(data.path() + "/analytics-cloud.jsonl");
  // The scene starts before a mission is chosen (level 0); missions are accepted on the board;
  // the first mission credits no loot and so sends no "_Complete"; the second one does, and the
  // win panel's main menu sends "_Home" before the menu brings the player back.
  const std::vector<std::string> expected = {"Level_0_Start",    "Task_Accepted_1", "Task_Accepted_2",
                                             "Level_2_Complete", "Level_2_Home",    "Level_2_Start"};
  size_t at = 0;
  for (const auto& n : names)
    if (at < expected.size() && n == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "queue holds " << testing::PrintToString(names);
}

}  // namespace
