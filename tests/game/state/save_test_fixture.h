// Shared set-up for the save tests: a fresh temporary data folder, a fresh default record in
// SaveData::Instance and a log capture, all undone after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/data_dir.h"
#include "tests/support/reset_game.h"

class SaveFolderTest : public ::testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override {
    test_support::ResetGameState();
    // This run has loaded the (empty) folder, so a test may save at once; the file the load
    // created is removed so each test starts from an empty folder.
    SaveLoad::LoadProgress();
    std::filesystem::remove(SaveLoad::GetSavePath());
    SaveData::Instance = std::make_unique<SaveData>();
    log_.Clear();
  }

  void TearDown() override { test_support::ResetGameState(); }

 public:
  static std::string SavePath() { return SaveLoad::GetSavePath(); }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  // The file text a correct save of `record` would have, hash included.
  static std::string SignedText(SaveData record) {
    SaveData::Instance = std::make_unique<SaveData>(record);
    record.hashOfSaveData = SaveLoad::HashGenerator(SaveLoad::SaveObjectJSON());
    SaveData::Instance = std::make_unique<SaveData>();
    return record.ToJson();
  }

  // A process start: a new default record, then the load.
  static void StartProcess() {
    SaveData::Instance = std::make_unique<SaveData>();
    SaveLoad::LoadProgress();
  }

  // A record with every field away from its default.
  static SaveData Played() {
    SaveData s;
    s.FootSoundMute = true;
    s.IsFirstTime = false;
    s.RemoveAds = true;
    s.NoPlateTxt = "QX-77 \xc3\xa9";
    s.GotCar = true;
    s.GotFlash = true;
    s.Level = 4;
    s.Gears = 3;
    s.Coins = 5250;
    s.Players = {{"Flashlight", false, 0}, {"Crowbar", true, 0}, {"Gas", false, 3}};
    for (int i = 0; i < SaveData::kStealItemCount; ++i) s.StealItemsAmount[i] = i * 2;
    s.Tasks_Unlock[0] = s.Tasks_Unlock[1] = s.Tasks_Unlock[2] = true;
    s.dailyRewardsData =
        DailyRewardsSaveableData{{{"Day 1", true}, {"Day 2", false}}, "12/18/2026 3:04:05 AM"};
    return s;
  }

 protected:
  const test_support::DataDir data_folder_{"save"};
  const std::string dir_ = data_folder_.path();
  engine::LogCapture log_;
};
