// The saved progress record: everything of the game that survives a restart. One live
// record per process sits in SaveData::Instance; SaveLoad writes it to and reads it from
// the save file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/daily_rewards_saveable_data.h"
#include "game/state/player_stats.h"

class SaveData {
 public:
  static constexpr int kStealItemCount = 21;  // stolen-goods counts, by item ID 0 to 20
  static constexpr int kTaskCount = 11;       // bought-mission flags, mission n at index n - 1

  // The process-wide record. Empty until the first create-and-load; a reset replaces it.
  static std::unique_ptr<SaveData> Instance;

  // The members below are written to the file in this order, each under its own name.
  bool FootSoundMute = false;  // quiet shoes owned
  bool IsFirstTime = true;     // the first-time bonus has not been given yet
  bool RemoveAds = false;
  std::string NoPlateTxt = "DMC-4583";
  bool GotCar = false;
  bool GotFlash = false;
  int Level = 1;  // newest unlocked level, from 1
  int Gears = 1;
  int Coins = 0;
  std::vector<PlayerStats> Players;  // one entry per gear of the shop's catalogue
  std::vector<int> StealItemsAmount = std::vector<int>(kStealItemCount, 0);
  std::string hashOfSaveData;  // 64 lower-case hexadecimal digits
  std::vector<bool> Tasks_Unlock = std::vector<bool>(kTaskCount, false);
  std::optional<DailyRewardsSaveableData> dailyRewardsData;  // none until a calendar stores one

  SaveData() = default;
  // The record the integrity hash is taken over: the economy fields given, everything else at
  // its default. The list, arrays and sub-record are taken as value copies rather than shared
  // with the caller: the hash copy only needs to serialise the same content, and nothing in the
  // game relies on the two records aliasing each other.
  SaveData(bool ads, int levels, int gears, int coins, std::vector<PlayerStats> players,
           std::vector<bool> tasks_unlock, std::vector<int> steal_items_amount,
           std::optional<DailyRewardsSaveableData> daily_rewards_data);

  // The record made with the eight-argument constructor from this one's economy fields.
  SaveData HashCopy() const;

  // The record as indented JSON text (the save file's content). An absent daily-reward
  // sub-record is written as one with no rewards and an empty time.
  std::string ToJson() const;
  // For a save: sets hashOfSaveData to `hash` of HashCopy().ToJson() and returns ToJson(),
  // writing both texts directly, without building a JSON tree.
  std::string StampHash(std::string (*hash)(const std::string&));
  // Overwrites the fields with the members found in `text`; missing members leave a field as it
  // is, unknown members are ignored, lists and arrays take the file's contents and lengths.
  // Returns false, leaving the record untouched and describing the fault in `problem`, when the
  // text is not a JSON object, a member has the wrong type or an int is out of range, or the
  // stolen-goods or mission arrays end up shorter than the game addresses.
  bool OverwriteFromJson(std::string_view text, std::string* problem = nullptr);

  bool operator==(const SaveData&) const = default;
};
