// An engine on a manual clock with a fresh data folder, fresh analytics services and a fresh
// preference store; reads back what the services queued.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/register_analytics.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preference_store.h"
#include "services/analytics/analytics_services.h"

// Gives each test its own temporary data folder and resets the process-wide analytics services and
// preferences before and after it, so tests don't see each other's events. A test adds a manager,
// steps the engine, then reads back the JSON lines on disk; the files are opened again at each
// call. Members are built before the constructor body and destroyed after the destructor body, so
// the engine still exists while the folder is removed.
class AnalyticsFixture : public ::testing::Test {
 protected:
  AnalyticsFixture() {
    engine::SetLogEcho(false);
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/sablewick-analytics-XXXXXX";
    data_dir = mkdtemp(tmpl);
    engine::platform::SetPersistentDataPath(data_dir);
    engine::platform::ResetPreferences();
    services::analytics::ResetAnalyticsServices();
    // These statics outlive a test, so a value set by one would otherwise carry into the next.
    VeltromaAnalysisManager::isFirstTime = true;
    VeltromaAnalysisManager::sendAdPaidEvents = nullptr;
    RegisterAnalyticsTypes();
  }
  ~AnalyticsFixture() override {
    services::analytics::ResetAnalyticsServices();
    engine::platform::ResetPreferences();
    // With an error code, remove_all reports a failed delete instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
    engine::platform::SetPersistentDataPath("");
  }

  VeltromaAnalysisManager* Manager(AnalyticsType type) {
    auto* m = engine.active_scene().CreateRoot("Analytics")->AddComponent<VeltromaAnalysisManager>();
    m->analyticsType = type;
    return m;
  }
  // Every event queued in `file` ("analytics-cloud.jsonl", "analytics-engine.jsonl"), in order.
  std::vector<nlohmann::ordered_json> Events(const std::string& file) const {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(data_dir + "/" + file);
    // If the file is missing the loop never runs, so nothing queued reads as an empty list.
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
  }
  std::vector<nlohmann::ordered_json> Cloud() const { return Events("analytics-cloud.jsonl"); }
  std::vector<nlohmann::ordered_json> BuiltIn() const { return Events("analytics-engine.jsonl"); }
  std::vector<std::string> CloudNames() const {
    std::vector<std::string> names;
    for (auto& e : Cloud()) names.push_back(e["name"]);
    return names;
  }
  // Makes every cloud send fail: a folder stands where the queue file goes.
  void BreakCloudQueue() {
    services::analytics::ResetAnalyticsServices();
    const std::string queue = data_dir + "/analytics-cloud.jsonl";
    if (std::filesystem::exists(queue)) std::filesystem::rename(queue, queue + ".aside");
    std::filesystem::create_directory(queue);
  }
  void MendCloudQueue() {
    services::analytics::ResetAnalyticsServices();
    const std::string queue = data_dir + "/analytics-cloud.jsonl";
    // This deletes the folder only while it is empty; the events set aside then get their name
    // back.
    std::filesystem::remove(queue);
    if (std::filesystem::exists(queue + ".aside")) std::filesystem::rename(queue + ".aside", queue);
  }

  std::string data_dir;
  // Declared ahead of the engine, so it is built first and outlives the engine's teardown.
  engine::LogCapture log;
  engine::Engine engine;
};
