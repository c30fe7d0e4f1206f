// An engine on a manual clock with a fresh data folder, fresh analytics services and a fresh
// preference store; reads back what the services queued.
#pragma once

#include <gtest/gtest.h>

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
#include "tests/support/data_dir.h"
#include "tests/support/reset_analytics.h"

// Gives each analytics test an engine it steps by hand, an empty data folder and services in their
// starting state, and reads queued events back from the files. Tests get managers from Manager,
// call them, and look at Cloud or BuiltIn. BreakCloudQueue and MendCloudQueue belong together:
// events queued before the break come back with the mend.
class AnalyticsFixture : public ::testing::Test {
 protected:
  AnalyticsFixture() {
    test_support::ResetAnalyticsState();
    RegisterAnalyticsTypes();
  }
  ~AnalyticsFixture() override { test_support::ResetAnalyticsState(); }

  VeltromaAnalysisManager* Manager(AnalyticsType type) {
    // Each call adds another object, so several managers can live side by side in one test.
    auto* m = engine.active_scene().CreateRoot("Analytics")->AddComponent<VeltromaAnalysisManager>();
    m->analyticsType = type;
    return m;
  }
  // Every event queued in `file` ("analytics-cloud.jsonl", "analytics-engine.jsonl"), in order.
  std::vector<nlohmann::ordered_json> Events(const std::string& file) const {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(data_dir + "/" + file);
    // A file that does not exist yields no lines, so a service that has sent nothing gives an
    // empty list.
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
    // Kept aside, because the folder needs this very path; until the mend, Cloud() finds no
    // events.
    if (std::filesystem::exists(queue)) std::filesystem::rename(queue, queue + ".aside");
    std::filesystem::create_directory(queue);
  }
  void MendCloudQueue() {
    services::analytics::ResetAnalyticsServices();
    const std::string queue = data_dir + "/analytics-cloud.jsonl";
    // Works only while the folder is empty, since remove does not delete a folder with contents.
    std::filesystem::remove(queue);
    if (std::filesystem::exists(queue + ".aside")) std::filesystem::rename(queue + ".aside", queue);
  }

  // Members are built in this order and destroyed in reverse: data_dir needs the folder's path,
  // and the engine goes first, while the log and folder still exist.
  const test_support::DataDir data_folder{"analytics"};
  const std::string data_dir = data_folder.path();
  engine::LogCapture log;
  engine::Engine engine;
};
